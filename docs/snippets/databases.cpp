#include <dqv/DQvPublicData.h>

#include <iostream>

using namespace dqv;

int main() {
  // snippet
  CAdoConnection db;
  db.ConnectAccess("fleet.db");  // An empty file is an empty database; a missing one is not created.
  db.Execute("CREATE TABLE car (id INTEGER PRIMARY KEY, plate VARCHAR(20))");

  CAdoRecordSet cars(&db);
  cars.Open("SELECT * FROM car");
  cars.AddNew();
  cars.PutCollect("plate", "B 12345");
  if (!cars.Update()) std::cerr << db.GetLastErrorText();
  // end of snippet
}

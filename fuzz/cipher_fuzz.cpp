/*
 * Decrypts arbitrary text, then checks that encryption and decryption with one key return the
 * input.
 */
#include "dqv/core/fencryption.h"
#include "fuzz.h"

void dqv::Fuzz(std::string_view input) {
  CString text;
  CFEncryption::DecryptData(input, "AB", text);
  CFEncryption::DecryptData(CFEncryption::NumdataToCryptdata(input), "AB", text);

  CString form;
  // Leftovers of the earlier calls must not pass for a result.
  text.Empty();
  Check(CFEncryption::EncryptData(input, "key", form) && CFEncryption::DecryptData(form, "key", text));
  Check(text == CString(input));
}

#include <dqv/DQvPublicData.h>

#include <QImage>
#include <QObject>
#include <QPainter>
#include <QSocketNotifier>
#include <string>

using namespace dqv;

void Draw(CWnd& window) {
  // snippet
  CClientDC screen(&window);
  CFMemDC buffer(&screen);  // Reaches the window when it goes out of scope.
  const Pixmap pixels = buffer.GetPixels();
  QImage image(reinterpret_cast<uchar*>(pixels.Row(0)), pixels.Size().cx, pixels.Size().cy, QImage::Format_RGB32);
  QPainter(&image).drawEllipse(10, 10, 80, 40);
  // end of snippet
}

void LoadLogo(CEnBitmap& logo, const std::string& logoBytes) {
  // snippet
  RegisterResource(nullptr, 101, "JPEG", logoBytes);
  logo.LoadImageA(101, "JPEG");
  // end of snippet
}

void Deliver() {
  // snippet
  QSocketNotifier queue(MessageQueueDescriptor(), QSocketNotifier::Read);
  QObject::connect(&queue, &QSocketNotifier::activated, [] { PumpMessages(); });
  // end of snippet
}

int main() {}

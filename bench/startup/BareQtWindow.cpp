// The yardstick of the start-up benchmark: a bare Qt window that reports its first paint,
// so the client's start can be told apart from Qt's own.
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <cstdio>

namespace {

class FirstPaintWidget : public QWidget {
protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), Qt::white);
    if (m_reported)
      return;
    m_reported = true;
    std::printf("window first painted\n");
    std::fflush(stdout);
  }

private:
  bool m_reported = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  FirstPaintWidget window;
  window.resize(800, 600);
  window.show();
  return app.exec();
}

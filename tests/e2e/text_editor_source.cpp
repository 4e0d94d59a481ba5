// A plain Qt text editor for the end-to-end tests, as a user drags text from one: a QPlainTextEdit
// holding the text given, all of it selected, in a window at the place given. It says "ready" on
// stdout once shown and "text: T" every time its text changes, so a test sees when a drop taken as
// a move made it delete what was dragged.
//
//   text_editor_source X Y TEXT
//
// It links none of stickpose's code.
#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: text_editor_source X Y TEXT\n");
    return 2;
  }
  QPlainTextEdit editor;
  editor.setPlainText(QString::fromUtf8(argv[3]));
  editor.selectAll();
  editor.setGeometry(std::atoi(argv[1]), std::atoi(argv[2]), 300, 150);
  QObject::connect(&editor, &QPlainTextEdit::textChanged, [&editor] {
    std::printf("text: %s\n", editor.toPlainText().toUtf8().constData());
    std::fflush(stdout);
  });
  editor.show();
  QTimer::singleShot(0, [] {
    std::printf("ready\n");
    std::fflush(stdout);
  });
  return QApplication::exec();
}

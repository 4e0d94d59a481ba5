// Any dialog of the Qt backend whose window another X client destroys counts as dismissed: the
// message boxes the program shows, a question with a cancel button, a file dialog, and a box that
// is shown again afterwards. Qt runs in this process on its own Xvfb; the test's own Xlib
// connection destroys the windows, as `xdotool windowclose` would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtTest/QTest>
#include <functional>
#include <string>
#include <vector>

#include "ProgramUnderX.h"
#include "X11Window.h"

namespace {

using namespace e2e;

// The X server of ProgramUnderX without the program: Qt is this process.
class DialogUnderX : public ProgramUnderX {
 protected:
  void SetUp() override {
    name_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    StartServer();
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start; see " << Log("xvfb");
    dpy_ = XOpenDisplay(display_.c_str());
    ASSERT_NE(dpy_, nullptr);
    XSetErrorHandler(IgnoreXError);
  }

  // Runs `show`, which shows a modal dialog and returns when it ends, while the test destroys the
  // dialog's native window once it is on the screen (or does `act` to it). Returns the id of the
  // window, or 0 when the test had to hide the dialog because it was still there, or never on the
  // screen, 10 s later.
  unsigned long DestroyedWhileShown(const std::function<void()>& show,
                                    const std::function<void(Window)>& act = {}) {
    unsigned long destroyed = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (dialog == nullptr) return;
      if (stuck_.hasExpired(10000)) {
        destroyed = 0;
        dialog->hide();  // the test must end, and report the dialog that stayed
      } else if (destroyed == 0 && dialog->windowHandle()->isExposed()) {
        destroyed = static_cast<unsigned long>(dialog->winId());
        if (act) {
          act(destroyed);
        } else {
          XDestroyWindow(dpy_, destroyed);
        }
        XSync(dpy_, False);
      }
    });
    stuck_.start();
    poll.start(20);
    show();
    poll.stop();
    return destroyed;
  }

  QElapsedTimer stuck_;
};

TEST_F(DialogUnderX, ADestroyedDialogCountsAsDismissed) {
  std::string displayArgument = display_;
  std::vector<char*> args = {const_cast<char*>("dialog_tests"), const_cast<char*>("-platform"),
                             const_cast<char*>("xcb"), const_cast<char*>("-display"),
                             displayArgument.data()};
  int argc = static_cast<int>(args.size());
  QApplication qt(argc, args.data());
  QWidget main;
  main.resize(200, 200);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  GuardWindowsOnX11(main);

  {
    SCOPED_TRACE("a warning box");
    EXPECT_NE(DestroyedWhileShown([&] { QMessageBox::warning(&main, "stickpose", "Refused"); }),
              0u);
  }
  {
    SCOPED_TRACE("a question with a cancel button: the answer is Cancel, as Esc gives");
    QMessageBox::StandardButton answer = QMessageBox::Save;
    EXPECT_NE(DestroyedWhileShown([&] {
                answer = QMessageBox::question(
                    &main, "stickpose", "Save changes?",
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
              }),
              0u);
    EXPECT_EQ(answer, QMessageBox::Cancel);
  }
  {
    SCOPED_TRACE("a file dialog: no file");
    QString file = "unset";
    EXPECT_NE(DestroyedWhileShown([&] {
                file = QFileDialog::getOpenFileName(&main, "Open", QString(), QString(), nullptr,
                                                    QFileDialog::DontUseNativeDialog);
              }),
              0u);
    EXPECT_TRUE(file.isEmpty()) << file.toStdString();
  }
  {
    SCOPED_TRACE("a dialog shown again after its window was destroyed gets a new one");
    QDialog dialog(&main);
    dialog.resize(120, 80);
    int answer = -1;
    const unsigned long first = DestroyedWhileShown([&] { answer = dialog.exec(); });
    EXPECT_NE(first, 0u);
    EXPECT_EQ(answer, QDialog::Rejected);
    answer = -1;
    const unsigned long second = DestroyedWhileShown([&] { answer = dialog.exec(); });
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, first);
    EXPECT_EQ(answer, QDialog::Rejected);
  }
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Unmapped by another client (`xdotool windowunmap`), and not iconified by a window manager, a
// dialog counts as dismissed as a destroyed one does; iconified, it is only out of sight.
TEST_F(DialogUnderX, AnUnmappedDialogCountsAsDismissedUnlessAWindowManagerIconifiedIt) {
  std::string displayArgument = display_;
  std::vector<char*> args = {const_cast<char*>("dialog_tests"), const_cast<char*>("-platform"),
                             const_cast<char*>("xcb"), const_cast<char*>("-display"),
                             displayArgument.data()};
  int argc = static_cast<int>(args.size());
  QApplication qt(argc, args.data());
  QWidget main;
  main.resize(200, 200);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  GuardWindowsOnX11(main);
  const auto unmap = [&](Window w) { XUnmapWindow(dpy_, w); };

  {
    SCOPED_TRACE("a warning box");
    EXPECT_NE(
        DestroyedWhileShown([&] { QMessageBox::warning(&main, "stickpose", "Refused"); }, unmap),
        0u);
  }
  {
    SCOPED_TRACE("the close question: the answer is Cancel, as Esc gives");
    QMessageBox::StandardButton answer = QMessageBox::Save;
    EXPECT_NE(DestroyedWhileShown(
                  [&] {
                    answer = QMessageBox::question(
                        &main, "stickpose", "Save changes?",
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
                  },
                  unmap),
              0u);
    EXPECT_EQ(answer, QMessageBox::Cancel);
  }
  {
    SCOPED_TRACE("a save dialog: no file");
    QString file = "unset";
    EXPECT_NE(DestroyedWhileShown(
                  [&] {
                    file = QFileDialog::getSaveFileName(&main, "Save", QString(), QString(),
                                                        nullptr, QFileDialog::DontUseNativeDialog);
                  },
                  unmap),
              0u);
    EXPECT_TRUE(file.isEmpty()) << file.toStdString();
  }
  {
    SCOPED_TRACE("iconified as a window manager does it: WM_STATE Iconic, then unmapped");
    const Atom wmState = XInternAtom(dpy_, "WM_STATE", False);
    const auto iconify = [&](Window w) {
      const long iconic[2] = {3, 0};
      XChangeProperty(dpy_, w, wmState, wmState, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(iconic), 2);
      XUnmapWindow(dpy_, w);
    };
    bool stayed = false;
    QTimer later;
    later.setSingleShot(true);
    QObject::connect(&later, &QTimer::timeout, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      stayed = dialog != nullptr && dialog->isVisible();
      if (dialog != nullptr) dialog->hide();
    });
    EXPECT_NE(DestroyedWhileShown(
                  [&] {
                    QMessageBox box(QMessageBox::Warning, "stickpose", "Refused", QMessageBox::Ok,
                                    &main);
                    QObject::connect(&box, &QDialog::finished, [&] { later.stop(); });
                    QTimer::singleShot(0, [&] { later.start(1500); });
                    box.exec();
                  },
                  iconify),
              0u);
    EXPECT_TRUE(stayed) << "the iconified dialog was dismissed";
  }
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace

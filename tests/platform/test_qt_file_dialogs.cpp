// The Qt backend's file dialogs and question box under the offscreen platform, answered by a
// timer as a person would answer them: what they show, what each answer gives back, and that Qt's
// own dialog leaves nothing in the user's settings. And the PNG an export writes, and the drops the
// window takes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Forms.h"
#include "QtApplication.h"
#include "QtFiles.h"

namespace {

namespace fs = std::filesystem;

// Where the user's settings would go: set before the test environment starts Qt.
const fs::path kSettings = [] {
  fs::path dir = fs::path(STICKPOSE_TEST_TMP_DIR) / "dialog-settings";
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  return dir;
}();

// Answers the next modal dialog of that class once it is shown; the answer runs inside the
// dialog's own event loop.
template <class Dialog>
void WhenShown(std::function<void(Dialog&)> answer) {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [timer, answer = std::move(answer)] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    answer(*dialog);
    // An answer the dialog does not take would leave it open for ever: the test fails instead.
    QTimer::singleShot(5000, dialog, [dialog] {
      ADD_FAILURE() << "the dialog did not take the answer";
      dialog->reject();
    });
  });
  timer->start(10);
}

class QtFileDialogs : public ::testing::Test {
 protected:
  // A folder per test: ctest runs them at once, each in a process of its own.
  void SetUp() override {
    dir_ = fs::path(STICKPOSE_TEST_TMP_DIR) /
           (std::string("qt_file_dialogs_") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }

  QString At(const char* name) const { return QString::fromStdString((dir_ / name).string()); }

  fs::path dir_;
  TQtFiles files_;
};

TEST_F(QtFileDialogs, TheSaveDialogSuggestsTheNameAndGivesBackThePathAndTheTypeChosen) {
  const TFileQuestion question = {"Export the picture",
                                  (dir_ / "Untitled.png").string(),
                                  {{"PNG image", "png"}, {"SVG drawing", "svg"}}};
  QString shownTitle, shownFilter;
  QStringList shownFiles;
  WhenShown<QFileDialog>([&](QFileDialog& d) {
    shownTitle = d.windowTitle();
    shownFiles = d.selectedFiles();
    shownFilter = d.selectedNameFilter();
    d.selectNameFilter(QStringLiteral("SVG drawing (*.svg)"));
    d.selectFile(At("picture"));
    QMetaObject::invokeMethod(&d, "accept");
  });
  const TFileAnswer answer = files_.AskSavePath(nullptr, question);
  EXPECT_EQ(shownTitle.toStdString(), "Export the picture");
  EXPECT_EQ(shownFiles, QStringList{At("Untitled.png")});
  EXPECT_EQ(shownFilter.toStdString(), "PNG image (*.png)");
  EXPECT_EQ(answer.Path, (dir_ / "picture").string());
  EXPECT_EQ(answer.Filter, 1u);

  WhenShown<QFileDialog>([](QFileDialog& d) { d.reject(); });
  EXPECT_EQ(files_.AskSavePath(nullptr, question).Path, "");
}

TEST_F(QtFileDialogs, TheOpenDialogStartsInTheFolderAndGivesBackTheFileChosen) {
  std::ofstream(dir_ / "dance.stickpose") << "{}";
  QString shownDirectory;
  WhenShown<QFileDialog>([&](QFileDialog& d) {
    shownDirectory = d.directory().absolutePath();
    d.selectFile(At("dance.stickpose"));
    QMetaObject::invokeMethod(&d, "accept");
  });
  const TFileAnswer answer = files_.AskOpenPath(
      nullptr,
      {"Open a scene", dir_.string(), {{"stickpose scene", "stickpose"}, {"All files", ""}}});
  EXPECT_EQ(shownDirectory.toStdString(), dir_.string());
  EXPECT_EQ(answer.Path, (dir_ / "dance.stickpose").string());
  EXPECT_EQ(answer.Filter, 0u);
}

TEST_F(QtFileDialogs, TheQuestionOffersSaveFirstAndEveryOtherWayOutIsNoSave) {
  struct Case {
    const char* name;
    std::function<void(QMessageBox&)> answer;
    TSaveChangesAnswer expected;
  };
  const auto click = [](QMessageBox::StandardButton b) {
    return [b](QMessageBox& box) { box.button(b)->click(); };
  };
  const Case cases[] = {
      {"Save", click(QMessageBox::Save), TSaveChangesAnswer::kSave},
      {"Discard", click(QMessageBox::Discard), TSaveChangesAnswer::kDiscard},
      {"Cancel", click(QMessageBox::Cancel), TSaveChangesAnswer::kCancel},
      {"closed", [](QMessageBox& box) { box.close(); }, TSaveChangesAnswer::kCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString text;
    bool saveIsDefault = false;
    WhenShown<QMessageBox>([&](QMessageBox& box) {
      text = box.text();
      saveIsDefault = box.defaultButton() == box.button(QMessageBox::Save);
      c.answer(box);
    });
    EXPECT_EQ(files_.AskSaveChanges(nullptr, "Save the changes to a before closing?"), c.expected);
    EXPECT_EQ(text.toStdString(), "Save the changes to a before closing?");
    EXPECT_TRUE(saveIsDefault);
  }
}

// The parts of the in-betweens dialog that a user types into and presses.
struct CountDialog {
  explicit CountDialog(QDialog& dialog)
      : count(dialog.findChild<QSpinBox*>()),
        ok(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)),
        typed(count->findChild<QLineEdit*>()) {}
  // The box's text replaced, as by typing over all of it.
  void Type(const char* text) {
    typed->selectAll();
    typed->insert(QString::fromUtf8(text));
  }
  QSpinBox* count;
  QPushButton* ok;
  QLineEdit* typed;
};

// The count of in-betweens: a number typed beyond 1 to 100 is not taken as the last one the box
// held, which it no longer shows; OK waits for a number it takes.
TEST_F(QtFileDialogs, TheInbetweensCountTakesOnlyANumberItShows) {
  bool okWithZero = true, okWithSeven = false;
  WhenShown<QDialog>([&](QDialog& dialog) {
    CountDialog box(dialog);
    box.Type("0");
    okWithZero = box.ok->isEnabled();
    // Return presses the default button, which is not to be taken now.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &enter);
    box.Type("7");
    okWithSeven = box.ok->isEnabled();
    box.ok->click();
  });
  TInbetweenChoices choices{3, true};
  ASSERT_TRUE(files_.AskInbetweens(nullptr, choices));
  EXPECT_FALSE(okWithZero);
  EXPECT_TRUE(okWithSeven);
  EXPECT_EQ(choices.Count, 7);
  EXPECT_TRUE(choices.Ease) << "the timing as it was";
}

// Leaving the count's box puts it back to the last count it took: from then on it shows a count
// it takes, and OK takes it. Return in the box, where the focus is, takes nothing unseen.
TEST_F(QtFileDialogs, TheInbetweensCountPutBackByTheBoxCanBeTaken) {
  struct Case {
    const char* name;
    bool byReturn;  // else by leaving the box
  };
  for (const Case c : {Case{"Return in the box", true}, Case{"the box left", false}}) {
    SCOPED_TRACE(c.name);
    bool stillOpen = !c.byReturn, zeroKept = !c.byReturn, okWithZero = true, okPutBack = false;
    QString putBack;
    WhenShown<QDialog>([&](QDialog& dialog) {
      CountDialog box(dialog);
      box.Type("0");
      okWithZero = box.ok->isEnabled();
      if (c.byReturn) {
        // As a key comes: to the box, which has the focus, and on to the dialog if it lets it go.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(box.count, &enter);
        stillOpen = dialog.isVisible() && dialog.result() != QDialog::Accepted;
        zeroKept = box.typed->text() == QStringLiteral("0") && !box.ok->isEnabled();
      }
      QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
      QApplication::sendEvent(box.count, &out);
      putBack = box.typed->text();
      okPutBack = box.ok->isEnabled();
      box.ok->click();
    });
    TInbetweenChoices choices{3, false};
    const bool answered = files_.AskInbetweens(nullptr, choices);
    EXPECT_FALSE(okWithZero);
    EXPECT_TRUE(stillOpen) << "0 was taken as " << choices.Count;
    EXPECT_TRUE(zeroKept) << "Return put the box back";
    EXPECT_EQ(putBack.toStdString(), "3");
    EXPECT_TRUE(okPutBack) << "OK greyed while the box shows a count it takes";
    EXPECT_TRUE(answered);
    EXPECT_EQ(choices.Count, 3);
  }
}

// Qt's own file dialog writes its history of folders into the user's settings unless they lead
// nowhere; this program keeps no settings at all.
TEST_F(QtFileDialogs, LeaveNothingInTheUsersSettings) {
  const fs::path config = kSettings;
  fs::remove_all(config);
  WhenShown<QFileDialog>([&](QFileDialog& d) {
    d.selectFile(At("x.stickpose"));
    QMetaObject::invokeMethod(&d, "accept");
  });
  files_.AskSavePath(nullptr, {"Save the scene", (dir_ / "Untitled.stickpose").string(), {}});
  EXPECT_FALSE(fs::exists(config)) << config;
}

TEST_F(QtFileDialogs, WritePngWritesTheBitmapAsTheClipboardOffersIt) {
  TForm form;
  auto* image = new TImage(&form);
  image->SetBounds(0, 0, 30, 20);
  TCanvas& canvas = image->Canvas();
  canvas.Pen.Color = clRed;
  canvas.Pen.Width = 3;
  canvas.MoveTo(5, 5);
  canvas.LineTo(20, 12);
  const std::string path = (dir_ / "picture.png").string();
  ASSERT_EQ(files_.WritePng(path, *image), "");
  const QImage written(QString::fromStdString(path));
  ASSERT_FALSE(written.isNull());
  EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32),
            Bitmap(*image).convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(written.dotsPerMeterX(), static_cast<int>(std::lrint(96 / 0.0254)));
}

// What the window takes from a drag and what its form is handed once the drop is over. A drag is
// taken in by the types it offers alone, since fetching anything on entry would wait for the
// other program; which files it names is known at the drop. Every drop taken is a copy, whatever
// was proposed.
TEST_F(QtFileDialogs, TheWindowTakesOneLocalFileOrTextAndHandsItOverAfterTheDrop) {
  TForm form;
  std::vector<TDropData> dropped;
  form.OnDragDrop = [&](TObject*, const TDropData& d) { dropped.push_back(d); };
  const auto mime = [](const QList<QUrl>& urls, const QString& text) {
    auto data = std::make_unique<QMimeData>();
    if (!urls.isEmpty()) data->setUrls(urls);
    if (!text.isNull()) data->setText(text);
    return data;
  };
  struct Case {
    const char* name;
    std::unique_ptr<QMimeData> data;
    bool entered;
    bool taken;
    std::vector<std::string> files;
    std::string text;
  };
  Case cases[] = {
      {"one file",
       mime({QUrl::fromLocalFile("/tmp/a b.stickpose")}, {}),
       true,
       true,
       {"/tmp/a b.stickpose"},
       ""},
      {"text", mime({}, QStringLiteral("{\"format\"")), true, true, {}, "{\"format\""},
      {"a file and its name as text",
       mime({QUrl::fromLocalFile("/tmp/c")}, "/tmp/c"),
       true,
       true,
       {"/tmp/c"},
       ""},
      {"two files",
       mime({QUrl::fromLocalFile("/a"), QUrl::fromLocalFile("/b")}, {}),
       true,
       false,
       {},
       ""},
      {"a link to elsewhere",
       mime({QUrl("https://example.org/a.stickpose")}, "x"),
       true,
       false,
       {},
       ""},
      {"nothing", mime({}, {}), false, false, {}, ""},
  };
  QWidget& window = Widget(form);
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    dropped.clear();
    for (const Qt::DropAction proposed : {Qt::CopyAction, Qt::MoveAction}) {
      const Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction;
      QDragEnterEvent enter(QPoint(5, 5), possible, c.data.get(), Qt::LeftButton, {});
      enter.setDropAction(proposed);
      QCoreApplication::sendEvent(&window, &enter);
      EXPECT_EQ(enter.isAccepted(), c.entered);
      if (c.entered) {
        EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
      }
      QDropEvent drop(QPointF(5, 5), possible, c.data.get(), Qt::LeftButton, {});
      drop.setDropAction(proposed);
      QCoreApplication::sendEvent(&window, &drop);
      EXPECT_EQ(drop.isAccepted(), c.taken);
      if (c.taken) {
        EXPECT_EQ(drop.dropAction(), Qt::CopyAction) << "a drop taken as a move";
      }
      EXPECT_TRUE(dropped.empty()) << "handed over inside the drop";
      QCoreApplication::processEvents();
      ASSERT_EQ(dropped.size(), c.taken ? 1u : 0u);
      if (!c.taken) continue;
      EXPECT_EQ(dropped[0].Files, c.files);
      EXPECT_EQ(dropped[0].Text, c.text);
      dropped.clear();
    }
  }
}

// Another program's text crosses over only when it is dropped, once, as the UTF-8 bytes it
// offers: passing over the window fetches none of it.
TEST_F(QtFileDialogs, ADraggedTextIsFetchedOnceOnTheDropOnly) {
  // Counts what is asked of it, as another program would see the requests.
  class CountingMime : public QMimeData {
   public:
    explicit CountingMime(QStringList formats) : formats_(std::move(formats)) {}
    QStringList formats() const override { return formats_; }
    mutable int fetches = 0;

   protected:
    QVariant retrieveData(const QString& format, QMetaType) const override {
      ++fetches;
      return format.startsWith(QStringLiteral("text/plain")) ? QVariant(QByteArray("{\"pose\""))
                                                             : QVariant();
    }

   private:
    QStringList formats_;
  };
  for (const QStringList& offered :
       {QStringList{QStringLiteral("text/plain")},
        QStringList{QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("text/plain")}}) {
    SCOPED_TRACE(offered.join(' ').toStdString());
    TForm form;
    std::vector<TDropData> dropped;
    form.OnDragDrop = [&](TObject*, const TDropData& d) { dropped.push_back(d); };
    CountingMime mime(offered);
    QWidget& window = Widget(form);
    for (int pass = 0; pass < 3; ++pass) {
      QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
      QCoreApplication::sendEvent(&window, &enter);
      EXPECT_TRUE(enter.isAccepted());
    }
    EXPECT_EQ(mime.fetches, 0) << "fetched while passing over the window";
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&window, &drop);
    EXPECT_EQ(mime.fetches, 1);
    QCoreApplication::processEvents();
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].Text, "{\"pose\"");
  }
}

}  // namespace

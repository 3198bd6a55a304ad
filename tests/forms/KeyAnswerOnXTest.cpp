// On a real X server (run by on_private_x.py), where Qt shares the window's
// image with the server: a key's typed line is sent without a round trip to
// the server, the rest of its answer too once the loop has been idle since
// the key before; and what the window shows,
// and the backing store holds, is what a full repaint of it shows.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "TestForm.h"
#include "support/ActiveWindow.h"
#include "support/FirstDifference.h"

namespace {

// Requests for the input focus that Qt made: the X connection's own way of
// waiting for the server (QXcbConnection::sync), and the only one the
// backing store uses.
int inputFocusRequests = 0;
// Images that Qt sent through shared memory: pixels put on the screen; the
// requests for the input focus made before the first of them since `firstPut`
// was set to -1.
int imagesPut = 0;
int firstPut = 0;

// libxcb's function `name`, in `library` as Qt's X11 plugin loaded it.
template <class Function>
Function Next(const char* library, const char* name) {
  void* loaded = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
  void* function = loaded != nullptr ? dlsym(loaded, name) : nullptr;
  if (function == nullptr) std::abort();
  return reinterpret_cast<Function>(function);
}

}  // namespace

// Qt's own calls of libxcb come here first (the program's symbols are exported).
extern "C" xcb_get_input_focus_cookie_t xcb_get_input_focus(xcb_connection_t* c) {
  static const auto next = Next<xcb_get_input_focus_cookie_t (*)(xcb_connection_t*)>("libxcb.so.1", "xcb_get_input_focus");
  ++inputFocusRequests;
  return next(c);
}

extern "C" xcb_void_cookie_t xcb_shm_put_image(xcb_connection_t* c, xcb_drawable_t drawable, xcb_gcontext_t gc,
                                               uint16_t total_width, uint16_t total_height, uint16_t src_x,
                                               uint16_t src_y, uint16_t src_width, uint16_t src_height,
                                               int16_t dst_x, int16_t dst_y, uint8_t depth, uint8_t format,
                                               uint8_t send_event, uint32_t shmseg, uint32_t offset) {
  static const auto next =
      Next<xcb_void_cookie_t (*)(xcb_connection_t*, xcb_drawable_t, xcb_gcontext_t, uint16_t, uint16_t, uint16_t,
                                 uint16_t, uint16_t, uint16_t, int16_t, int16_t, uint8_t, uint8_t, uint8_t, uint32_t,
                                 uint32_t)>("libxcb-shm.so.0", "xcb_shm_put_image");
  if (imagesPut++, firstPut < 0) firstPut = inputFocusRequests;
  return next(c, drawable, gc, total_width, total_height, src_x, src_y, src_width, src_height, dst_x, dst_y, depth,
              format, send_event, shmseg, offset);
}

namespace {

// The standard form whose key A answers as the trainer's keys do: the count
// first, then the typed line grows.
class KeyAnswerOnX : public FormsTest {
 protected:
  void Open(bool translucent) {
    form = TestForm::Create(StandardLayout());
    if (translucent) form->Window()->setAttribute(Qt::WA_TranslucentBackground);
    ASSERT_TRUE(Activate(*form));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Window()));
    TButton& key = form->Get<TButton>("KeyA");
    key.OnKeyPress = [this](TObject*, char& typed) {
      ++keys;
      form->Get<TLabel>("Count").SetCaption(AnsiString(std::to_string(keys)));
      TEdit& line = form->Get<TEdit>("Line");
      line.SetText(line.Text() + AnsiString(std::string(1, typed)));
    };
    key.SetFocus();
    QCoreApplication::processEvents();
    // The keys' answers from a window as a full repaint shows it: here the
    // focused key is drawn focused by a full repaint only, an older matter
    // than these answers.
    form->Window()->repaint();
  }

  // Presses a letter key on the focused key, as the window passes it on
  // (sent to the window, QTest would run the loop after it); returns the round
  // trips made from the press until the first of its answer's pixels were sent.
  int Press(int i) const {
    QWidget* key = QApplication::focusWidget();
    const int before = inputFocusRequests;
    firstPut = -1;
    QTest::sendKeyEvent(QTest::Press, key, Qt::Key_F, QString(QChar(u'a' + i % 26)), Qt::NoModifier);
    EXPECT_GE(firstPut, 0) << "key " << i << " showed nothing";
    const int made = firstPut - before;
    firstPut = 0;
    QTest::sendKeyEvent(QTest::Release, key, Qt::Key_F, QString(QChar(u'a' + i % 26)), Qt::NoModifier);
    roundTrips = inputFocusRequests - before;
    return made;
  }

  // What the server shows in the window.
  QImage Shown() const {
    QWidget* window = form->Window();
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_ARGB32);
  }
  // What the backing store holds: all of it sent to the server and shown.
  QImage Stored() const {
    QWidget* window = form->Window();
    window->backingStore()->flush(QRect(QPoint(), window->size()));
    return Shown();
  }
  // The whole window painted afresh, through the backing store, and shown.
  QImage Repainted() const {
    form->Window()->repaint();
    return Shown();
  }

  TestForm* form = nullptr;
  int keys = 0;
  mutable int roundTrips = 0;  // made by the last key pressed, in all
};

TEST_F(KeyAnswerOnX, AKeysLineIsSentWithoutARoundTripToTheServer) {
  Open(false);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  // Keys in a quick succession, no idle time between them: the server is
  // still waited for at each (the count sees Qt wait), but once the typed
  // line has been sent; after idle time, not at all.
  Press(0);
  int beforeTheLine = 0;
  int all = 0;
  for (int i = 1; i < 6; ++i) {
    beforeTheLine += Press(i);
    all += roundTrips;
  }
  EXPECT_EQ(beforeTheLine, 0);
  EXPECT_EQ(all, 5);
  for (int i = 6; i < 40; ++i) {
    QCoreApplication::processEvents();
    EXPECT_EQ(Press(i), 0) << "key " << i;
  }
  EXPECT_EQ(keys, 40);
}

// Opaque and translucent windows; keys with idle time between them and
// without, from an empty part of the line until it has been cut afresh. (A
// window's picture of itself, QWidget::grab, is no reference here: it draws
// the focused key as focused, which the window on a server without a window
// manager is not.)
TEST_F(KeyAnswerOnX, EachAnswerShowsWhatAFullRepaintShows) {
  for (const bool translucent : {false, true}) {
    SCOPED_TRACE(translucent ? "translucent window" : "opaque window");
    Application->DestroyForms();
    keys = 0;
    Open(translucent);
    ASSERT_FALSE(HasFatalFailure());
    for (int i = 0; i < 120; ++i) {
      Press(i);
      if (i % 5 != 4) QCoreApplication::processEvents();
      const QImage shown = Shown();
      const QImage stored = Stored();
      const QImage repainted = Repainted();
      ASSERT_EQ(FirstDifference(shown, repainted).toStdString(), "") << "shown after key " << i;
      ASSERT_EQ(FirstDifference(stored, repainted).toStdString(), "") << "stored after key " << i;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  qputenv("QT_QPA_PLATFORM", "xcb");
  Application->Initialize();
  return RUN_ALL_TESTS();
}

// A brief note beside a control, such as why a key was refused or that
// something was copied: a small window that takes no focus, shown
// at the control and hidden again after a few seconds. What it says is also
// handed to the window's announcer, so that a screen reader speaks it.
#pragma once

#include <QLabel>
#include <QTimer>

namespace korvane {

class TBalloon : public QLabel {
  Q_OBJECT

 public:
  // Shows text below the anchor's lower left corner (in the middle of a
  // window given as the anchor), replacing what the balloon of the anchor's
  // window showed before, and says it to a screen reader.
  static void ShowAt(QWidget& anchor, const QString& text);
  // The balloon of a window, or null when it never showed one.
  static TBalloon* Of(const QWidget& window);

  static constexpr int kShownMs = 3000;

 private:
  explicit TBalloon(QWidget& window);

  QTimer hide_timer_;
};

}  // namespace korvane

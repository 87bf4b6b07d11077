#pragma once

namespace tommerly::app {

// Opens the log panel by itself when the launch card has stood unattended for more than 8 seconds, so that
// a user facing a start that hangs sees why. Once the user has closed the log panel it never does so again
// (errors still open it).
class StallWatcher {
  public:
    static constexpr float LimitSeconds = 8;

    struct Frame {
        float UnscaledSeconds = 0;
        bool LogOpen = false;
        bool NotReady = true;  // the placement step is still NotReady
        bool LaunchShowing = false;
        bool Covered = false;  // another screen lies over this one
    };
    // One frame; true when the log panel should open now.
    bool Tick(const Frame& f);
    // The clock starts again (something was said to the user from outside).
    void Restart() { _waiting = 0; }
    // The user closed the log panel.
    void Dismissed() {
        _waiting = 0;
        _dismissed = true;
    }

    float Waiting() const { return _waiting; }
    bool WasDismissed() const { return _dismissed; }

  private:
    float _waiting = 0;
    bool _dismissed = false;
};

}  // namespace tommerly::app

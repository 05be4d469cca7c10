#pragma once
// How every dialog comes and goes: the backdrop fades in while the dialog drops from above with
// a bounce; on closing it hops up a little and falls away while the backdrop fades out.
// Each dialog is a layer of the input router from its MoveIn to the end of its slide-out, so
// nothing under it takes input; NumDialogShown() counts the dialogs slid in and not yet told to
// slide out, DataManager::IsShowDialog() whether any modal layer is up.
//
// A dialog is two objects: the backdrop (modelPanel: full screen, an Image, its rectangle's
// height is the slide distance) and the dialog (a rectangle placed by its anchored position).
#include <functional>
#include <vector>

#include "platform/automation.hpp"
#include "platform/input_router.hpp"
#include "platform/object.hpp"
#include "platform/ui.hpp"

class DialogAction {
  public:
    static int NumDialogShown();

    static void MoveIn(pellavo::GameObject* modelPanel, pellavo::RectTransform* dialog,
                       std::function<void()> action = nullptr, bool playSound = true);
    static void MoveOut(pellavo::GameObject* modelPanel, pellavo::RectTransform* dialog,
                        std::function<void()> action = nullptr, bool playSound = true);

    // Whether the primary pointer is held (or went down this frame) outside the dialog's screen
    // rectangle while backdrop and dialog are both active: the test behind every "tap outside
    // closes it" screen, which adds its own conditions (how many dialogs are open, busy flags).
    // Only a press made after the dialog came in counts (the click that opened it never closes
    // it), and only while the dialog's layer is the top one.
    static bool PressedOutside(const pellavo::GameObject* modelPanel, const pellavo::RectTransform* dialog);

    // The dialogs moved in and not moved out, oldest first (their backdrop and rectangle).
    struct Shown {
        pellavo::Ref<pellavo::GameObject> modelPanel;
        pellavo::Ref<pellavo::RectTransform> dialog;
    };
    static const std::vector<Shown>& shown();
    // A window that shows and hides without the slide (the goals window) joins the list while
    // up, so the keys and automation find it, and is a modal window layer meanwhile; it does not
    // count in NumDialogShown().
    static void List(pellavo::GameObject* modelPanel, pellavo::RectTransform* dialog, bool up);
    // The router's layer of a dialog moved in or listed (0 when none).
    static pellavo::InputLayerId LayerOf(const pellavo::RectTransform* dialog);

    // A new scene has no dialog up: the dialogs' layers go.
    static void ResetForNewScene();

    // Slide timings and the backdrop's dim, in seconds and opacity.
    static constexpr float kInSeconds = 1.0f;
    static constexpr float kBackdropAlpha = 0.7f;
    static constexpr float kBackdropOutSeconds = 0.5f;
    static constexpr float kHop = 50.0f;
    static constexpr float kHopSeconds = 0.1f;
    static constexpr float kOutSeconds = 0.2f;
};

// Plugs a screen into outside taps: every frame, when `may_close` allows (a screen's count and
// busy-flag rules) and the pointer is pressed outside the dialog, runs `on_outside`. The screen
// sets its busy flag in on_outside so one press acts once.
class DialogOutsideTap : public pellavo::Component {
  public:
    pellavo::Ref<pellavo::GameObject> modelPanel;
    pellavo::Ref<pellavo::RectTransform> dialog;
    std::function<bool()> may_close;
    std::function<void()> on_outside;
    void update() override;
    // A press comes with input (which brings a frame); a held pointer is checked every frame.
    double update_due_in() const override;
};

// Automation: state["dialogs_shown"] (NumDialogShown()) and {"cmd":"tap_outside"} (a press and
// release outside the newest open dialog, one frame each).
void register_dialog_commands();

#pragma once
// Where the account security sheet is shown. The Qt layer installs a host at
// start-up; it finds the program's key or main window and puts the sheet over
// it. Every call comes on the main thread.
#include <memory>

namespace tavik {

class NativeSecurityModel;
class PasskeyPrompt;

// One sheet window, made but not yet showing anything.
class SecuritySheet {
public:
    // Takes the sheet down and lets go of the model's view.
    virtual ~SecuritySheet() = default;
    // The confirmation passkey ceremonies ask, anchored to this sheet.
    virtual std::shared_ptr<PasskeyPrompt> prompt() = 0;
    // Hosts the sheet's view over the model and shows it over its window;
    // the view starts the model's first load.
    virtual void show(std::shared_ptr<NativeSecurityModel> model) = 0;
};

class SecuritySheetHost {
public:
    virtual ~SecuritySheetHost() = default;
    // A sheet over the key window, else the main window; none when the
    // program has neither.
    virtual std::unique_ptr<SecuritySheet> makeSheet() = 0;
};

}  // namespace tavik

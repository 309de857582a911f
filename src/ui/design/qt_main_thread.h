#pragma once
// Posts work for the main thread onto Qt's event loop: the program installs
// this once its QApplication exists, so results from any thread reach the
// views in order on the GUI thread.
namespace tavik {

class QtMainThread {
public:
    static void install();
};

}  // namespace tavik

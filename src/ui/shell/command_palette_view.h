#pragma once
// The command palette: a query field and the entries the shell's palette
// search answers for it; Return (or a click) runs the chosen entry and closes
// the palette.
#include "core/shell/shell_model.h"

#include <QFrame>

#include <vector>

class QLineEdit;
class QListWidget;

namespace tavik {

class CommandPaletteView : public QFrame {
public:
    static constexpr int kWidth = 520;

    CommandPaletteView(ShellModel& model, QWidget* parent = nullptr);

    QLineEdit* query() const { return query_; }
    QListWidget* list() const { return list_; }
    // Clears the query and lists every entry again.
    void reset();

private:
    void search(const QString& text);
    void run(int row);

    ShellModel& model_;
    QLineEdit* query_;
    QListWidget* list_;
    std::vector<PaletteResult> results_;
};

}  // namespace tavik

#include "ui/design/placeholder.h"

#include "ui/design/os.h"
#include "ui/design/symbol_view.h"
#include "ui/design/text_block.h"

#include <QVBoxLayout>

namespace tavik {

Placeholder::Placeholder(const QString& glyph, const QString& title, const QString& note, QWidget* parent)
    : QWidget(parent) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(int(kSideInset), 0, int(kSideInset), 0);
    stack->setSpacing(int(kSpacing));
    stack->addStretch(1);

    glyph_ = new SymbolView(glyph, kGlyphSize, OS::faint().light, this);
    stack->addWidget(glyph_, 0, Qt::AlignHCenter);

    title_ = new TextBlock(title, OS::bodyFont(), OS::dim().light, this);
    title_->setDecodeReveal(true);
    stack->addWidget(title_);

    if (!note.isEmpty()) {
        note_ = new TextBlock(note, OS::tavikText(12), OS::faint().light, this);
        note_->setLineSpacing(2);
        note_->setDecodeReveal(true);
        stack->addWidget(note_);
    }
    stack->addStretch(1);
    setAccessibleName(title);
}

}  // namespace tavik

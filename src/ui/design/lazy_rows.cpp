#include "ui/design/lazy_rows.h"

#include "ui/design/motion_effects.h"
#include "ui/design/os.h"
#include "ui/design/qt_delay_scheduler.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <set>

namespace tavik {

namespace {

// Every list alive, so that one memory release reaches them all.
std::set<LazyRows*>& liveLazyRowsLists() {
    static std::set<LazyRows*> lists;
    return lists;
}

// A small indeterminate spinner, drawn at 0.6 of the small control size.
class Spinner : public QWidget {
public:
    explicit Spinner(QWidget* parent) : QWidget(parent), timer_(new QTimer(this)) {
        setFixedSize(10, 10);
        timer_->setInterval(80);
        connect(timer_, &QTimer::timeout, this, [this] {
            phase_ = (phase_ + 1) % 8;
            update();
        });
    }

protected:
    void showEvent(QShowEvent*) override { timer_->start(); }
    void hideEvent(QHideEvent*) override { timer_->stop(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c = QRectF(rect()).center();
        const double r = width() / 2.0;
        for (int i = 0; i < 8; ++i) {
            const double a = (i * 45.0) * 3.14159265358979 / 180.0;
            QColor ink = OS::dim().light;
            ink.setAlphaF(float(0.2 + 0.8 * ((i - phase_ + 8) % 8) / 7.0));
            p.setPen(QPen(ink, 1.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(c.x() + std::cos(a) * r * 0.45, c.y() + std::sin(a) * r * 0.45),
                       QPointF(c.x() + std::cos(a) * r * 0.95, c.y() + std::sin(a) * r * 0.95));
        }
    }

private:
    QTimer* timer_;
    int phase_ = 0;
};

}  // namespace

class LazyRows::Footer : public QWidget {
public:
    Footer(QWidget* parent, QColor tint) : QWidget(parent), tint_(tint) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 16, 0, 16);
        row->setSpacing(9);
        row->addStretch(1);
        row->addWidget(new Spinner(this), 0, Qt::AlignVCenter);
        label_ = new QWidget(this);
        row->addWidget(label_, 0, Qt::AlignVCenter);
        row->addStretch(1);
        label_->installEventFilter(this);
        font_ = OS::captionFont();
        font_.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    }
    void setRemaining(int n) {
        text_ = QString::number(n) + QStringLiteral(" more");
        const QFontMetricsF fm(font_);
        label_->setFixedSize(int(std::ceil(fm.horizontalAdvance(text_))) + 2, int(std::ceil(fm.height())));
        label_->update();
    }
    QString text() const { return text_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == label_ && e->type() == QEvent::Paint) {
            QPainter p(label_);
            p.setFont(font_);
            p.setPen(tint_);
            p.drawText(label_->rect(), Qt::AlignCenter, text_);
            return true;
        }
        return false;
    }

private:
    QColor tint_;
    QWidget* label_;
    QFont font_;
    QString text_;
};

LazyRows::LazyRows(Options options, RowBuilder row, QWidget* parent, DelayScheduler* scheduler)
    : QWidget(parent), options_(std::move(options)), row_(std::move(row)) {
    if (!scheduler) {
        ownScheduler_ = std::make_unique<QtDelayScheduler>();
        scheduler = ownScheduler_.get();
    }
    scheduler_ = scheduler;
    LazyRowsModel::Config config;
    config.recycles = options_.recycles;
    config.page = options_.page;
    if (options_.listID) config.listID = options_.listID->toStdString();
    model_ = std::make_unique<LazyRowsModel>(config, *scheduler_);
    model_->onShown = options_.onShown;
    model_->changed = [this] { sync(); };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    rowBox_ = new QWidget(this);
    rowLayout_ = new QVBoxLayout(rowBox_);
    rowLayout_->setContentsMargins(0, 0, 0, 0);
    // Space below every row except the last one.
    rowLayout_->setSpacing(int(std::lround(options_.spacing)));
    column->addWidget(rowBox_);
    footer_ = new Footer(this, options_.moreTint.value_or(OS::faint().light));
    footer_->hide();
    column->addWidget(footer_);
    column->addStretch(1);

    if (options_.recycles) {
        // Rows are placed by hand so that only the visible ones exist.
        delete rowLayout_;
        rowLayout_ = nullptr;
    }

    sentinel_ = std::make_unique<SentinelTrigger>(
        options_.viewport != nullptr, options_.viewportHeight, [this] { model_->sentinelFired(); }, *scheduler_);
    footer_->installEventFilter(this);
    liveLazyRowsLists().insert(this);
}

LazyRows::~LazyRows() {
    liveLazyRowsLists().erase(this);
    model_->changed = nullptr;
    model_->onShown = nullptr;
}

void LazyRows::setItems(std::vector<QString> ids) {
    ids_ = std::move(ids);
    const int before = model_->itemCount();
    model_->setItemCount(int(ids_.size()));
    if (before == int(ids_.size())) sync();  // same count, other rows
}

void LazyRows::setListID(std::optional<QString> id) {
    model_->setListID(id ? std::optional<std::string>(id->toStdString()) : std::nullopt);
}

void LazyRows::memoryReleased() { model_->valveReleased(); }

void LazyRows::memoryReleasedEverywhere() {
    // A list may go while another collapses: work on a copy.
    const std::set<LazyRows*> lists = liveLazyRowsLists();
    for (LazyRows* list : lists) {
        if (liveLazyRowsLists().count(list)) list->memoryReleased();
    }
}

std::vector<QWidget*> LazyRows::builtRows() const {
    std::vector<QWidget*> out;
    for (const QString& id : ids_) {
        auto it = rows_.find(id);
        if (it != rows_.end()) out.push_back(it->second);
    }
    return out;
}

QWidget* LazyRows::footer() const { return footer_->isHidden() ? nullptr : footer_; }
QString LazyRows::footerText() const { return footer_->isHidden() ? QString() : footer_->text(); }

void LazyRows::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!appeared_) {
        appeared_ = true;
        watchAncestors();
        model_->appear();
    }
}

void LazyRows::watchAncestors() {
    // Scrolling moves some ancestor inside the viewport; watch them all.
    if (!options_.viewport) return;
    for (QWidget* w = this; w && w != options_.viewport; w = w->parentWidget()) {
        w->installEventFilter(this);
        watched_.emplace_back(w);
    }
    options_.viewport->installEventFilter(this);
}

bool LazyRows::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (watched == footer_ && type == QEvent::Show) {
        sentinel_->appeared();
        measureFooter();
    } else if (type == QEvent::Move || type == QEvent::Resize) {
        if (options_.recycles)
            syncRecycled();
        else
            measureFooter();
    }
    return false;
}

void LazyRows::measureFooter() {
    if (!options_.viewport || footer_->isHidden()) return;
    const double height = options_.viewportHeight > 0 ? options_.viewportHeight : options_.viewport->height();
    sentinel_->setHeight(height);
    const QPoint top = footer_->mapTo(options_.viewport, QPoint(0, 0));
    sentinel_->measured(top.y(), footer_->height());
}

void LazyRows::sync() {
    if (options_.recycles) {
        syncRecycled();
        return;
    }
    const int revealed = model_->revealedCount();
    std::map<QString, QWidget*> next;
    for (int i = 0; i < revealed && i < int(ids_.size()); ++i) {
        const QString& id = ids_[size_t(i)];
        auto it = rows_.find(id);
        QWidget* w = nullptr;
        if (it != rows_.end()) {
            w = it->second;
            rows_.erase(it);
        } else if (row_) {
            w = row_(i);
            if (!w) continue;
            w->setParent(rowBox_);
            if (options_.animatesInsertion)
                Arrive::attach(w, i, 14, true);
            else {
                // A plain fade in.
                auto* fade = new SettleEffect(w);
                fade->setValues({0, 0, 1, 0});
                w->setGraphicsEffect(fade);
                auto* a = new AnimatedValue(0, w);
                QObject::connect(a, &AnimatedValue::changed, fade, [fade](double v) { fade->setValues({0, 0, 1, v}); });
                a->set(1, OSMotion::reduce() ? MotionCurve::linear(0) : MotionCurve::easeInOut(0.2));
            }
        }
        next[id] = w;
    }
    for (auto& [id, w] : rows_) delete w;  // no longer revealed
    rows_ = std::move(next);
    // Order the layout as the items are ordered.
    while (rowLayout_->count() > 0) delete rowLayout_->takeAt(0);  // the items, not the rows
    for (int i = 0; i < revealed && i < int(ids_.size()); ++i) {
        auto it = rows_.find(ids_[size_t(i)]);
        if (it == rows_.end() || !it->second) continue;
        rowLayout_->addWidget(it->second);
        it->second->show();
    }
    const int remaining = model_->remaining();
    if (remaining >= 1) {
        footer_->setRemaining(remaining);
        footer_->show();
    } else {
        footer_->hide();
    }
    updateGeometry();
    measureFooter();
}

void LazyRows::syncRecycled() {
    footer_->hide();
    const int n = int(ids_.size());
    // Row height from the first row built; rows of one list share a height.
    if (recycledRowHeight_ <= 0 && n > 0 && row_) {
        QWidget* probe = row_(0);
        if (probe) {
            probe->setParent(rowBox_);
            recycledRowHeight_ = std::max(1, probe->sizeHint().height());
            rows_[ids_[0]] = probe;
        }
    }
    const double rowH = recycledRowHeight_ > 0 ? recycledRowHeight_ : 1;
    const double stride = rowH + options_.spacing;
    rowBox_->setFixedHeight(n > 0 ? int(std::ceil(n * stride - options_.spacing)) : 0);

    int first = 0, last = n - 1;
    if (options_.viewport) {
        const double top = -rowBox_->mapTo(options_.viewport, QPoint(0, 0)).y();
        const double height = options_.viewportHeight > 0 ? options_.viewportHeight : options_.viewport->height();
        // A few rows of margin either side keep scrolling from showing gaps.
        first = std::max(0, int(std::floor(top / stride)) - 4);
        last = std::min(n - 1, int(std::ceil((top + height) / stride)) + 4);
    }
    std::map<QString, QWidget*> next;
    for (int i = first; i <= last; ++i) {
        const QString& id = ids_[size_t(i)];
        QWidget* w = nullptr;
        auto it = rows_.find(id);
        if (it != rows_.end()) {
            w = it->second;
            rows_.erase(it);
        } else if (row_) {
            w = row_(i);
            if (w) w->setParent(rowBox_);
        }
        if (!w) continue;
        w->setGeometry(0, int(std::lround(i * stride)), rowBox_->width() > 0 ? rowBox_->width() : width(), int(rowH));
        w->show();
        next[id] = w;
    }
    for (auto& [id, w] : rows_) delete w;  // scrolled away
    rows_ = std::move(next);
    updateGeometry();
}

}  // namespace tavik

#include "platform/combo_box.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>

namespace wb {

namespace {

// Draws each row as the list's own delegate does, only in a row as tall as the font's
// Chinese glyphs and a margin above and below them.
class GlyphRows : public QAbstractItemDelegate {
 public:
  GlyphRows(QAbstractItemDelegate* own, QObject* parent) : QAbstractItemDelegate(parent), own_(own) {}
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    if (own_) own_->paint(p, o, i);
  }
  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    QSize s = own_ ? own_->sizeHint(o, i) : QSize();
    const QFontMetrics fm(o.font);
    constexpr int kMargin = 2;  // px above and below the glyphs
    const int glyphs = std::max(fm.height(), fm.boundingRect(QStringLiteral("井")).height());
    s.setHeight(std::max(s.height(), glyphs + 2 * kMargin));
    return s;
  }

 private:
  QPointer<QAbstractItemDelegate> own_;
};

}  // namespace

void choose_from_list_only(QComboBox* box) {
  if (box && box->lineEdit()) QObject::disconnect(box->lineEdit(), &QLineEdit::editingFinished, box, nullptr);
}

void list_rows_fit_glyphs(QComboBox* box) {
  if (!box) return;
  box->setItemDelegate(new GlyphRows(box->itemDelegate(), box));
}

}  // namespace wb

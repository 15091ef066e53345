#include "core/widgets/app_dropdown.h"

#include "app/theme/app_colors.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/form_error_label.h"
#include "core/widgets/icons.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QVBoxLayout>

namespace {

// A combo box that cuts its shown text with an ellipsis instead of growing with its longest entry,
// and shows the placeholder in the hint colour while nothing is chosen.
class ElidingComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        const bool hinting = currentIndex() < 0;
        const QString shown =
            elideToWidth(fontMetrics(), hinting ? placeholderText() : option.currentText, field.width());
        option.currentText = hinting ? QString() : shown;
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
        if (hinting) {
            painter.setPen(color(AppColors::faint));
            painter.drawText(field, Qt::AlignLeft | Qt::AlignVCenter, shown);
        }
        // The stylesheet's drop-down area has no arrow of its own.
        const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
        const int side = 20;
        const QRectF symbol(arrow.center().x() - side / 2.0 - 4, arrow.center().y() - side / 2.0 + 1, side, side);
        Icons::paint(painter, symbol, QStringLiteral("expand_more"),
                     color(isEnabled() ? AppColors::muted : AppColors::faint));
    }
};

} // namespace

AppDropdown::AppDropdown(const QString& hint, QWidget* parent)
    : QWidget(parent)
    , m_combo(new ElidingComboBox(this))
    , m_error(new FormErrorLabel(this, FormErrorLabel::Kind::field))
{
    m_combo->setObjectName(QStringLiteral("dropdownBox"));
    m_combo->setPlaceholderText(hint);
    m_combo->setAccessibleName(hint); // named even while nothing is chosen
    m_combo->setCurrentIndex(-1);
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(12);
    m_combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_combo->view()->setTextElideMode(Qt::ElideRight);
    setFocusProxy(m_combo);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(m_combo);
    column->addWidget(m_error);
    // As tall as the box and its wrapped error need (see AppTextField).
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);

    // An error shown for a box left empty goes once an entry is chosen, however it is chosen.
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this] {
        if (!errorText().isEmpty() && !m_requiredMessage.isEmpty())
            check();
    });
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        const QString id = m_combo->itemData(index).toString();
        if (m_onChanged) {
            const std::function<void(const QString&)> onChanged = m_onChanged;
            onChanged(id);
        }
    });
}

void AppDropdown::addEntry(const QString& id, const QString& label)
{
    const int chosen = m_combo->currentIndex();
    m_combo->addItem(label, id);
    m_combo->setItemData(m_combo->count() - 1, label, Qt::ToolTipRole);
    // Adding to an empty box would otherwise choose the new entry.
    if (m_combo->currentIndex() != chosen) {
        m_combo->setCurrentIndex(chosen);
    }
}

int AppDropdown::entryCount() const
{
    return m_combo->count();
}

QString AppDropdown::entryLabel(int index) const
{
    return m_combo->itemText(index);
}

std::optional<QString> AppDropdown::currentId() const
{
    if (m_combo->currentIndex() < 0) {
        return std::nullopt;
    }
    return m_combo->currentData().toString();
}

void AppDropdown::setCurrentId(const std::optional<QString>& id)
{
    m_combo->setCurrentIndex(id ? m_combo->findData(*id) : -1);
}

QString AppDropdown::hint() const
{
    return m_combo->placeholderText();
}

void AppDropdown::setErrorText(const QString& error)
{
    m_error->setMessage(error);
    m_combo->setAccessibleDescription(error);
    m_combo->setProperty("error", !error.isEmpty());
    m_combo->style()->unpolish(m_combo);
    m_combo->style()->polish(m_combo);
    m_combo->update();
}

QString AppDropdown::errorText() const
{
    return m_error->text();
}

bool AppDropdown::check()
{
    const bool chosen = m_requiredMessage.isEmpty() || currentId().has_value();
    setErrorText(chosen ? QString() : m_requiredMessage);
    return chosen;
}

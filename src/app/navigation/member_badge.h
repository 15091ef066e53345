#pragma once

#include <QLabel>

// The circular blue badge of the signed-in member, with the initials in white. A label, so that
// assistive technology reads the initials it paints as text.
class MemberBadge : public QLabel {
    Q_OBJECT
public:
    explicit MemberBadge(QWidget* parent = nullptr);

    void setInitials(const QString& initials);
    QString initials() const { return text(); }

    QSize sizeHint() const override { return {kSize, kSize}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int kSize = 36;

protected:
    void paintEvent(QPaintEvent* event) override;
};

#pragma once

#include <QWidget>

// The circular blue badge of the signed-in member, with the initials in white.
class MemberBadge : public QWidget {
    Q_OBJECT
public:
    explicit MemberBadge(QWidget* parent = nullptr);

    void setInitials(const QString& initials);
    QString initials() const { return m_initials; }

    QSize sizeHint() const override { return {kSize, kSize}; }

    static constexpr int kSize = 36;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_initials;
};

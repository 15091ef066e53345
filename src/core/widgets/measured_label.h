#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QSize>
#include <QSizePolicy>
#include <QString>

#include <array>

// A label that remembers the sizes it has measured. A layout asks a word-wrapped label its height
// for a width many times while a page settles, and a label restyled (each time the widgets around
// it move) measures its hints again; each of those lays the whole text out anew (a selectable
// label a whole text document). The sizes are those QLabel gives: each is kept with everything it
// is measured from, and measured again once any of that changes. For the labels of long texts and
// those of rows made by the hundred.
class MeasuredLabel : public QLabel {
    Q_OBJECT
public:
    explicit MeasuredLabel(const QString& text = {}, QWidget* parent = nullptr);

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;

private:
    // What QLabel measures a text from, besides the width asked.
    struct Measure {
        QString text;
        QFont font;
        QMargins contents;
        QSize minimum;
        int maximumWidth = 0;
        int margin = 0;
        int indent = 0;
        int frameWidth = 0;
        int alignment = 0;
        int format = 0;
        int interaction = 0;
        int direction = 0;
        bool wordWrap = false;
        bool operator==(const Measure&) const = default;
    };
    Measure measure() const;
    // Whether the label shows text it can measure this way (no picture, no shortcut of a buddy).
    bool measurable() const;
    void forget();

    struct Height {
        int width = -1;
        int height = 0;
    };
    mutable Measure m_heightsOf;
    mutable std::array<Height, 4> m_heights;
    mutable std::size_t m_nextHeight = 0;

    mutable Measure m_hintsOf;
    mutable QSizePolicy m_hintsPolicy;
    mutable bool m_hasHints = false;
    mutable QSize m_sizeHint;
    mutable QSize m_minimumSizeHint;
};

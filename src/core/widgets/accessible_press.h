#pragma once

// Widgets that a press activates without being buttons (rows of a list, cards, the date field)
// implement this, so that assistive technology meets them as buttons: named by the text they
// show, with a press action that does what a click does.
class AccessiblePress {
public:
    // False while a press would do nothing (a row without a tap action).
    virtual bool isPressable() const = 0;
    // What a click does.
    virtual void press() = 0;

protected:
    ~AccessiblePress() = default;
};

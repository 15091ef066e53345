#pragma once

// Buttons that choose one thing among a few implement this, so that assistive technology meets them
// as what they are rather than as check boxes it may toggle: a destination of the sidebar as a page
// tab that says whether its page is the one shown, a chip or a segment of which one is chosen at a
// time as a radio button that says whether it is the chosen one. Their press action does what a
// click does (the page changes, the chip is chosen); a click never changes what is chosen by
// itself, the page does.
class AccessibleChoice {
public:
    enum class Kind {
        destination,
        oneOfSeveral,
    };

    virtual Kind choiceKind() const = 0;
    virtual bool isChosen() const = 0;

protected:
    ~AccessibleChoice() = default;
};

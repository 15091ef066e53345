// Shows every shared component in each state. With --screenshots DIR it writes PNG images of the
// gallery, a dialog, the confirmation, the bottom sheet, the date picker and the snack bars, then exits.

#include "app/theme/app_colors.h"
#include "app/ulmora_app.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/app_section_header.h"
#include "core/widgets/app_status_badge.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/error_state_card.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/max_width_column.h"
#include "core/widgets/responsive_grid.h"
#include "core/widgets/spinner.h"
#include "core/widgets/text_button.h"
#include "features/units/presentation/widgets/date_picker_field.h"
#include "platform/clock/clock.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/app_dialog.h"
#include "platform/ui/bottom_sheet.h"
#include "platform/ui/confirm_dialog.h"
#include "platform/ui/navigator.h"
#include "platform/ui/page.h"
#include "platform/ui/popup_menu_button.h"
#include "platform/ui/snack_bar_host.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QWidget* row(std::initializer_list<QWidget*> widgets)
{
    auto* w = new QWidget;
    auto* layout = new FlowLayout(w, 12, 12);
    for (QWidget* child : widgets) {
        layout->addWidget(child);
    }
    return w;
}

AppCard* section(const QString& title, QWidget* body)
{
    auto* card = new AppCard;
    card->contentLayout()->addWidget(new AppSectionHeader(title));
    card->contentLayout()->addWidget(body);
    return card;
}

AppButton* button(const QString& label, AppButtonVariant variant, bool action = true)
{
    auto* b = new AppButton(label, variant);
    if (action) {
        b->setAction([] {});
    }
    return b;
}

class GalleryPage : public Page {
public:
    GalleryPage()
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* bar = new AppBar(QStringLiteral("Component gallery"));
        bar->addAction(QStringLiteral("refresh"), QStringLiteral("Refresh"), [] {});
        layout->addWidget(bar);
        auto* column = new MaxWidthColumn(1100);
        layout->addWidget(column, 1);
        QVBoxLayout* c = column->columnLayout();

        // buttons
        auto* busy = button(QStringLiteral("Save"), AppButtonVariant::primary);
        busy->setBusy(true);
        auto* busySecondary = button(QStringLiteral("Save"), AppButtonVariant::secondary);
        busySecondary->setBusy(true);
        auto* withSymbol = button(QStringLiteral("Add Property"), AppButtonVariant::primary);
        withSymbol->setSymbol(QStringLiteral("add"));
        auto* viewUnits = button(QStringLiteral("View Units"), AppButtonVariant::secondary);
        viewUnits->setSymbol(QStringLiteral("chevron_right"));
        auto* elided = button(QStringLiteral("A very long label that does not fit"), AppButtonVariant::primary);
        elided->setSymbol(QStringLiteral("receipt_long"));
        elided->setFixedWidth(180);
        auto* full = button(QStringLiteral("Sign in"), AppButtonVariant::primary);
        full->setFullWidth(true);
        auto* buttons = new QWidget;
        auto* buttonsLayout = new QVBoxLayout(buttons);
        buttonsLayout->setContentsMargins(0, 0, 0, 0);
        buttonsLayout->addWidget(
            row({button(QStringLiteral("Primary"), AppButtonVariant::primary),
                 button(QStringLiteral("Secondary"), AppButtonVariant::secondary),
                 button(QStringLiteral("Disabled"), AppButtonVariant::primary, false),
                 button(QStringLiteral("Disabled"), AppButtonVariant::secondary, false), busy, busySecondary}));
        buttonsLayout->addWidget(row({withSymbol, viewUnits, elided, new TextButton(QStringLiteral("Sign out"))}));
        buttonsLayout->addWidget(full);
        c->addWidget(section(QStringLiteral("Buttons"), buttons));

        // text fields
        auto* fields = new QWidget;
        auto* grid = new ResponsiveGrid([](int w) { return w >= 700 ? 2 : 1; }, fields, 12);
        auto* email = new AppTextField;
        email->setHint(QStringLiteral("Email"));
        email->setLeadingSymbol(QStringLiteral("mail"));
        auto* password = new AppTextField;
        password->setHint(QStringLiteral("Password"));
        password->setLeadingSymbol(QStringLiteral("lock"));
        password->setHiddenText(true);
        password->setText(QStringLiteral("secret"));
        password->setTrailingButton(QStringLiteral("visibility"), QStringLiteral("Show password"),
                                    [password] { password->setHiddenText(!password->isHiddenText()); });
        auto* withError = new AppTextField;
        withError->setHint(QStringLiteral("Amount (₹)"));
        withError->setText(QStringLiteral("abc"));
        withError->setErrorText(QStringLiteral("Enter a valid amount"));
        auto* disabled = new AppTextField;
        disabled->setHint(QStringLiteral("e.g. Velmor Properties"));
        disabled->setLeadingSymbol(QStringLiteral("business"));
        disabled->setText(QStringLiteral("Velmor Properties"));
        disabled->setEnabled(false);
        auto* search = new AppTextField;
        search->setHint(QStringLiteral("Search by property or location..."));
        search->setLeadingSymbol(QStringLiteral("search"));
        auto* focused = new AppTextField;
        focused->setHint(QStringLiteral("Focused"));
        m_focusField = focused;
        for (QWidget* w :
             {static_cast<QWidget*>(email), static_cast<QWidget*>(password), static_cast<QWidget*>(withError),
              static_cast<QWidget*>(disabled), static_cast<QWidget*>(search), static_cast<QWidget*>(focused)}) {
            grid->addWidget(w);
        }
        c->addWidget(section(QStringLiteral("Text fields"), fields));

        // date fields
        auto* dates = new QWidget;
        auto* dateGrid = new ResponsiveGrid([](int w) { return w >= 700 ? 2 : 1; }, dates, 12);
        auto* paymentDate = new DatePickerField(QStringLiteral("Payment date"), QDate(2026, 3, 5));
        paymentDate->setOnChanged([paymentDate](QDate d) { paymentDate->setDate(d); });
        auto* disabledDate = new DatePickerField(QStringLiteral("Start date"), QDate(987, 1, 2));
        disabledDate->setEnabled(false);
        dateGrid->addWidget(paymentDate);
        dateGrid->addWidget(disabledDate);
        c->addWidget(section(QStringLiteral("Date fields"), dates));

        // badges and chips
        auto* badges = new QWidget;
        auto* badgeFlow = new FlowLayout(badges, 8, 8);
        for (AppStatus s : {AppStatus::paid, AppStatus::occupied, AppStatus::partial, AppStatus::dueSoon,
                            AppStatus::overdue, AppStatus::active, AppStatus::pending, AppStatus::vacant}) {
            badgeFlow->addWidget(new AppStatusBadge(s));
        }
        badgeFlow->addWidget(new AppStatusBadge(AppStatus::overdue, QStringLiteral("overdue")));
        auto* narrow = new AppStatusBadge(AppStatus::dueSoon, QStringLiteral("DUE IN 3 DAYS"));
        narrow->setFixedWidth(80);
        badgeFlow->addWidget(narrow);
        c->addWidget(section(QStringLiteral("Status badges"), badges));

        auto* chips = new QWidget;
        auto* chipFlow = new FlowLayout(chips, 8, 8);
        QList<AppFilterChip*> chipList;
        for (const QString& label :
             {QStringLiteral("All"), QStringLiteral("Residential"), QStringLiteral("Commercial")}) {
            auto* chip = new AppFilterChip(label, label == QLatin1String("All"));
            chipFlow->addWidget(chip);
            chipList.append(chip);
        }
        for (AppFilterChip* chip : chipList) {
            chip->setTapAction([chip, chipList] {
                for (AppFilterChip* other : chipList) {
                    other->setSelected(other == chip);
                }
            });
        }
        c->addWidget(section(QStringLiteral("Filter chips"), chips));

        // cards
        auto* cards = new QWidget;
        auto* cardGrid = new ResponsiveGrid([](int w) { return w >= 1000 ? 3 : (w >= 640 ? 2 : 1); }, cards);
        for (int i = 0; i < 4; ++i) {
            auto* card = new AppCard;
            auto* header = new QHBoxLayout;
            auto* name = new ElidedLabel(i == 0 ? QStringLiteral("A tappable card with a name that is far too long")
                                                : QStringLiteral("Card %1").arg(i + 1));
            header->addWidget(name, 1);
            auto* menu = new PopupMenuButton;
            menu->addItem(QStringLiteral("Edit"), [] {});
            menu->addItem(QStringLiteral("Archive"), [] {});
            header->addWidget(menu);
            card->contentLayout()->addLayout(header);
            auto* body = new QLabel(i % 2 ? QStringLiteral("Plain card") : QStringLiteral("Tap me\nsecond line"));
            body->setProperty("role", "caption");
            card->contentLayout()->addWidget(body);
            if (i % 2 == 0) {
                card->setTapAction([] {});
            }
            cardGrid->addWidget(card);
        }
        c->addWidget(section(QStringLiteral("Cards (responsive grid, last row spans)"), cards));

        // states
        auto* states = new QWidget;
        auto* statesGrid = new ResponsiveGrid([](int w) { return w >= 700 ? 3 : 1; }, states);
        auto* loading = new LoadStateView;
        loading->setFixedHeight(300);
        auto* error = new LoadStateView;
        error->setRetryAction([] {});
        error->showError(QStringLiteral("Something went wrong loading your properties. Please try again."));
        error->setFixedHeight(300);
        auto* empty = new LoadStateView;
        empty->showEmpty(QStringLiteral("apartment"), QStringLiteral("No matching properties."));
        empty->setFixedHeight(300);
        statesGrid->addWidget(loading);
        statesGrid->addWidget(error);
        statesGrid->addWidget(empty);
        c->addWidget(section(QStringLiteral("Load states"), states));

        // overlays
        c->addWidget(section(
            QStringLiteral("Overlays"),
            row({action(QStringLiteral("Dialog"), [this] { openDialog(); }),
                 action(QStringLiteral("Confirm"), [this] { openConfirm(); }),
                 action(QStringLiteral("Bottom sheet"), [this] { openSheet(); }),
                 action(QStringLiteral("Snack bar"), [this] { showSnackBar(QStringLiteral("Property archived.")); }),
                 action(QStringLiteral("Lasting snack bar"), [this] {
                     showSnackBar(QStringLiteral("Electricity is not set up for this unit."), QStringLiteral("Set up"),
                                  [] {});
                 })})));
        c->addStretch(1);
    }

    AppButton* action(const QString& label, std::function<void()> run)
    {
        auto* b = new AppButton(label, AppButtonVariant::secondary);
        b->setAction(std::move(run));
        return b;
    }

    void openDialog()
    {
        auto dialog = std::make_unique<AppDialog>(QStringLiteral("Record payment"));
        auto* formError = new QLabel(QStringLiteral("Payment amount exceeds the outstanding balance."));
        formError->setProperty("role", "error");
        formError->setWordWrap(true);
        dialog->contentLayout()->addWidget(formError);
        auto* amount = new AppTextField;
        amount->setHint(QStringLiteral("Amount (₹)"));
        amount->setInputAction(InputAction::next);
        dialog->contentLayout()->addWidget(amount);
        auto* date = new DatePickerField(QStringLiteral("Payment date"), QDate(2026, 3, 5), {}, {}, Clock::today());
        date->setOnChanged([date](QDate d) { date->setDate(d); });
        dialog->contentLayout()->addWidget(date);
        auto* note = new AppTextField;
        note->setHint(QStringLiteral("Reference/note (optional)"));
        dialog->contentLayout()->addWidget(note);
        dialog->addCancelAction();
        AppDialog* raw = dialog.get();
        dialog->addSubmitAction(QStringLiteral("Record payment"), [raw] { raw->setSubmitting(!raw->isSubmitting()); });
        navigator()->showDialog<bool>(std::move(dialog));
    }

    void openConfirm()
    {
        navigator()->showDialog<bool>(std::make_unique<ConfirmDialog>(
            QStringLiteral("Archive this property?"),
            QStringLiteral("\"Sunrise Apartments\" will be removed from your active list. Nothing is deleted — it "
                           "can be reviewed later."),
            QStringLiteral("Cancel"), QStringLiteral("Archive"), AppButtonVariant::secondary));
    }

    void openSheet()
    {
        auto sheet = std::make_unique<BottomSheet>();
        auto* title = new QLabel(QStringLiteral("Payment received — ₹3,200.00"));
        QFont f = title->font();
        f.setWeight(QFont::DemiBold);
        f.setPointSizeF(f.pointSizeF() * 1.2);
        title->setFont(f);
        title->setAlignment(Qt::AlignCenter);
        sheet->contentLayout()->addWidget(title);
        auto* view = new AppButton(QStringLiteral("View Receipt"));
        view->setFullWidth(true);
        BottomSheet* raw = sheet.get();
        view->setAction([raw] { raw->closeWith(1); });
        sheet->contentLayout()->addWidget(view);
        auto* done = new TextButton(QStringLiteral("Done"));
        QObject::connect(done, &QPushButton::clicked, raw, [raw] { raw->closeWith(2); });
        sheet->contentLayout()->addWidget(done);
        navigator()->showBottomSheet<int>(std::move(sheet));
    }

    AppTextField* m_focusField = nullptr;
};

bool save(QWidget* window, const QString& dir, const QString& name)
{
    QApplication::processEvents();
    return window->grab().save(QDir(dir).filePath(name));
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    UlmoraApp window;
    auto* page = new GalleryPage;
    window.setHome(page);
    const QStringList args = app.arguments();
    const qsizetype shotsAt = args.indexOf(QStringLiteral("--screenshots"));
    if (shotsAt < 0) {
        window.show();
        return app.exec();
    }
    const QString dir = args.value(shotsAt + 1, QStringLiteral("."));
    QDir().mkpath(dir);
    Spinner::setAnimationsEnabled(false);
    window.resize(1200, 2000);
    window.show();
    page->m_focusField->setFocus();
    QApplication::processEvents();
    save(&window, dir, QStringLiteral("gallery.png"));
    window.resize(600, 2600);
    save(&window, dir, QStringLiteral("gallery_narrow.png"));
    window.resize(1200, 800);

    page->openDialog();
    save(&window, dir, QStringLiteral("dialog.png"));
    auto* dialog = qobject_cast<AppDialog*>(window.navigator()->topRoute());
    dialog->setSubmitting(true);
    save(&window, dir, QStringLiteral("dialog_submitting.png"));
    dialog->setSubmitting(false);
    dialog->findChild<DatePickerField*>()->openPicker();
    save(&window, dir, QStringLiteral("date_picker.png"));
    window.navigator()->popUntilFirst();
    page->openConfirm();
    save(&window, dir, QStringLiteral("confirm.png"));
    window.navigator()->popUntilFirst();
    page->openSheet();
    save(&window, dir, QStringLiteral("sheet.png"));
    window.navigator()->popUntilFirst();
    page->showSnackBar(QStringLiteral("Property archived."));
    save(&window, dir, QStringLiteral("snack.png"));
    SnackBarHost::of(page)->dismissCurrent();
    page->showSnackBar(QStringLiteral("Electricity is not set up for this unit."), QStringLiteral("Set up"), [] {});
    save(&window, dir, QStringLiteral("snack_action.png"));
    QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}

// Desktop habits of the single-point pages, added around their controls: Enter in an input edit
// converts, every number an output edit shows fits it whole, and each output's full text is
// also its tooltip.
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>

#include "app/Unit1.h"
#include "pages/single_point.h"

namespace {

using EditMember = QLineEdit* TForm1::*;

// The controls of one page, in reading order within each row; null where the page has none.
struct SinglePointControls {
    EditMember Inputs[3];
    QPushButton* TForm1::*Button;
    EditMember Cartesian[3];
    EditMember Grid[2];
    EditMember Geographic[2];
    EditMember Heights[2];  // the "h" edits beside the grid and geographic rows
};

const SinglePointControls kPages[] = {
    {{&TForm1::Edit1, &TForm1::Edit2, &TForm1::Edit3},
     &TForm1::Button1,
     {&TForm1::Edit4, &TForm1::Edit5, &TForm1::Edit6},
     {&TForm1::Edit7, &TForm1::Edit8},
     {&TForm1::Edit10, &TForm1::Edit11},
     {&TForm1::Edit9, &TForm1::Edit12}},
    {{&TForm1::Edit46, &TForm1::Edit47, &TForm1::Edit48},
     &TForm1::Button14,
     {&TForm1::Edit49, &TForm1::Edit50, &TForm1::Edit51},
     {&TForm1::Edit55, &TForm1::Edit56},
     {&TForm1::Edit52, &TForm1::Edit53},
     {&TForm1::Edit54, &TForm1::Edit57}},
    {{&TForm1::Edit13, &TForm1::Edit14, &TForm1::Edit15},
     &TForm1::Button2,
     {&TForm1::Edit16, &TForm1::Edit17, &TForm1::Edit18},
     {nullptr, nullptr},
     {&TForm1::Edit22, &TForm1::Edit23},
     {&TForm1::Edit24, nullptr}},
    {{&TForm1::Edit58, &TForm1::Edit59, &TForm1::Edit60},
     &TForm1::Button7,
     {&TForm1::Edit61, &TForm1::Edit62, &TForm1::Edit63},
     {nullptr, nullptr},
     {&TForm1::Edit64, &TForm1::Edit65},
     {&TForm1::Edit66, nullptr}},
    {{&TForm1::Edit19, &TForm1::Edit20, &TForm1::Edit21},
     &TForm1::Button9,
     {&TForm1::Edit25, &TForm1::Edit26, &TForm1::Edit27},
     {&TForm1::Edit28, &TForm1::Edit29},
     {&TForm1::Edit31, &TForm1::Edit32},
     {&TForm1::Edit30, &TForm1::Edit33}},
    {{&TForm1::Edit34, &TForm1::Edit35, &TForm1::Edit36},
     &TForm1::Button11,
     {&TForm1::Edit37, &TForm1::Edit38, &TForm1::Edit39},
     {&TForm1::Edit40, &TForm1::Edit41},
     {&TForm1::Edit43, &TForm1::Edit44},
     {&TForm1::Edit42, &TForm1::Edit45}},
};

// The widest number an edit of the pages shows: a signed Cartesian coordinate with seven
// integer digits and 15 significant digits in all.
const char* const kWidestNumber = "-3025389.58948557";

// Pixels a line edit has for its text before it starts to scroll: the contents rectangle less
// the edit's fixed inner margins and the text cursor.
int TextRoom(const QLineEdit* edit) {
    QStyleOptionFrame frame;
    frame.initFrom(edit);
    frame.rect = edit->contentsRect();
    frame.lineWidth = edit->hasFrame()
                          ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, edit)
                          : 0;
    frame.state |= QStyle::State_Sunken;
    const QRect contents = edit->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &frame, edit)
                               .marginsRemoved(edit->textMargins());
    const int cursor = edit->style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, edit);
    return contents.width() - 2 * 2 - 1 - cursor;
}

// The pages' bold face, as large as the widest number allows: the given size first, then a
// condensed face, then smaller sizes.
QFont FittingFont(const QFont& base, const QString& widest, int room) {
    auto fits = [&](const QFont& font) {
        return QFontMetrics(font).horizontalAdvance(widest) <= room;
    };
    if (fits(base)) return base;
    QFont font = base;
    font.setStretch(QFont::Condensed);
    for (int px = base.pixelSize(); px > 8 && !fits(font); --px) font.setPixelSize(px - 1);
    return font;
}

QList<QLineEdit*> Edits(TForm1& form, std::initializer_list<EditMember> members) {
    QList<QLineEdit*> edits;
    for (EditMember member : members)
        if (member) edits << form.*member;
    return edits;
}

}  // namespace

namespace kestrome {

void AddSinglePointHabits(TForm1& form) {
    const QLineEdit* sample = form.Edit4;
    const QFont font =
        FittingFont(sample->font(), QString::fromLatin1(kWidestNumber), TextRoom(sample));
    for (const SinglePointControls& page : kPages) {
        QPushButton* button = form.*page.Button;
        for (QLineEdit* input : Edits(form, {page.Inputs[0], page.Inputs[1], page.Inputs[2]})) {
            input->setFont(font);
            QObject::connect(input, &QLineEdit::returnPressed, button, &QPushButton::click);
        }
        const QList<QLineEdit*> numbers =
            Edits(form, {page.Cartesian[0], page.Cartesian[1], page.Cartesian[2], page.Grid[0],
                         page.Grid[1], page.Geographic[0], page.Geographic[1]});
        for (QLineEdit* output : numbers) {
            output->setFont(font);
            QObject::connect(output, &QLineEdit::textChanged, output, &QLineEdit::setToolTip);
        }
        for (QLineEdit* height : Edits(form, {page.Heights[0], page.Heights[1]}))
            height->setFont(font);
    }
}

}  // namespace kestrome

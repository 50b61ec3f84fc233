#pragma once
// A grid's titles as the user meets them: a click on a title, whether a
// title is drawn bold, the column under a title and the texts a column
// shows from top to bottom.

#include <QAbstractItemModel>
#include <QFont>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <string>
#include <vector>

namespace tvtest {

// A left click in the middle of the column's title.
inline void ClickTitle(QTableView* view, int column) {
    QHeaderView* header = view->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

inline bool TitleIsBold(QTableView* view, int column) {
    const QVariant font = view->model()->headerData(column, Qt::Horizontal, Qt::FontRole);
    return font.isValid() && font.value<QFont>().bold();
}

// The column titled `title` ("\n" where the title breaks); -1 when none.
inline int ColumnTitled(QTableView* view, const std::string& title) {
    QAbstractItemModel* model = view->model();
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString().toStdString() == title) return c;
    return -1;
}

inline std::vector<std::string> ColumnTexts(QTableView* view, int column) {
    std::vector<std::string> out;
    QAbstractItemModel* model = view->model();
    for (int r = 0; r < model->rowCount(); ++r)
        out.push_back(model->index(r, column).data().toString().toStdString());
    return out;
}

}  // namespace tvtest

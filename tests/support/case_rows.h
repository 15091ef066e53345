#pragma once

#include <QTest>

// The data of a test whose cases are a list: the column "index", and one row a case, named by the
// case's `name` (a C string), that gives the case's place in `cases`.
template <typename Cases>
void addCaseRows(const Cases& cases)
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(cases.size()); ++i)
        QTest::newRow(cases[i].name) << i;
}

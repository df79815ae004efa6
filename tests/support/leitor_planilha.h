// Reads an .xlsx back through an independent reader (openpyxl) for the tests
// of the spreadsheet output.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

namespace teste {

// Every sheet of the file as "sheet|cell;cell;..." lines; dates come back as
// "dd/mm/yyyy", numbers prefixed with "n", empty cells empty.
inline QString lerPlanilha(const QString& caminho) {
    const QString leitor = QStringLiteral(
        "import sys, openpyxl, datetime\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "for ws in wb.worksheets:\n"
        "    for row in ws.iter_rows(values_only=True):\n"
        "        cells = []\n"
        "        for v in row:\n"
        "            if v is None: cells.append('')\n"
        "            elif isinstance(v, datetime.datetime): cells.append(v.strftime('%d/%m/%Y'))\n"
        "            elif isinstance(v, float): cells.append('n' + ('%g' % v))\n"
        "            elif isinstance(v, int): cells.append('n' + str(v))\n"
        "            else: cells.append(str(v))\n"
        "        sys.stdout.buffer.write((ws.title + '|' + ';'.join(cells) + '\\n').encode('utf-8'))\n");
    QProcess p;
    // Debian's interpreter: the package installs the module for it, not for another python3 on PATH
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), leitor, caminho});
    p.waitForFinished(120000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace teste

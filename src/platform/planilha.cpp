/*
 * Writes datasets to an .xlsx workbook with libxlsxwriter, one sheet for each, by way of a
 * temporary file in the target's folder. Sheet names are first made acceptable and unique, then
 * the titles go to row 0 and the records below, each cell written by the type its value holds. The
 * workbook reaches the disk when it is closed, and the finished file takes the target's name after
 * that. Failures along the way are raised as ErroRelatorio.
 */
#include "platform/planilha.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <xlsxwriter.h>

namespace platform {

namespace {

bool numerico(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Milliseconds become a fraction of the seconds: 5 s and 250 ms give 5.25.
lxw_datetime dataHora(const QDateTime& d) {
    return lxw_datetime{d.date().year(), d.date().month(), d.date().day(), d.time().hour(), d.time().minute(),
                        d.time().second() + d.time().msec() / 1000.0};
}

// Sheet names are at most 31 characters, unique, without []:*?/\ .
QString nomeFolha(const QString& nome, QSet<QString>& usados) {
    // Replaces forbidden characters first and cuts to length after, then numbers repeated names: a
    // second "Itens" becomes "Itens_2". The number takes its room from the name, so a 31 character
    // name keeps 29 of them before "_2".
    QString base = nome;
    for (const QChar c : QStringLiteral("[]:*?/\\"))
        base.replace(c, QLatin1Char('_'));
    base = base.left(31);
    if (base.isEmpty())
        base = QStringLiteral("Planilha");
    QString n = base;
    // Names are compared in lower case because Excel holds "Itens" and "ITENS" to be the same
    // sheet.
    for (int i = 2; usados.contains(n.toLower()); ++i)
        n = base.left(31 - QString::number(i).size() - 1) + QLatin1Char('_') + QString::number(i);
    usados.insert(n.toLower());
    return n;
}

void conferir(lxw_error e, const QString& caminho) {
    if (e != LXW_NO_ERROR)
        throw ErroRelatorio(QStringLiteral("Não foi possível gravar a planilha %1: %2")
                                .arg(QDir::toNativeSeparators(caminho), QString::fromUtf8(lxw_strerror(e))));
}

}  // namespace

void gravarPlanilha(const QString& caminho, const std::vector<Dataset>& datasets) {
    const QFileInfo destino(caminho);
    // written beside the target under another name and renamed at the end, so
    // a failure leaves neither a partial file nor a damaged earlier one
    QTemporaryFile temporario(destino.absolutePath() + QStringLiteral("/.planilha-XXXXXX.xlsx"));
    if (!temporario.open())
        throw ErroRelatorio(QStringLiteral("Não foi possível gravar a planilha %1: %2")
                                .arg(QDir::toNativeSeparators(caminho), temporario.errorString()));
    const QString parcial = temporario.fileName();
    // Closed so that libxlsxwriter can write to the file by its name. The object stays alive and
    // removes that name when it goes out of scope; after a successful rename nothing is left under
    // it.
    temporario.close();

    const QByteArray arquivo = QFile::encodeName(parcial);
    lxw_workbook* livro = workbook_new(arquivo.constData());
    if (!livro)
        throw ErroRelatorio(QStringLiteral("Não foi possível gravar a planilha %1").arg(QDir::toNativeSeparators(caminho)));
    // Formats belong to the workbook and are freed with it, so none is released here.
    lxw_format* formatoData = workbook_add_format(livro);
    format_set_num_format(formatoData, "dd/mm/yyyy");
    lxw_format* formatoDataHora = workbook_add_format(livro);
    format_set_num_format(formatoDataHora, "dd/mm/yyyy hh:mm:ss");
    lxw_format* formatoHora = workbook_add_format(livro);
    format_set_num_format(formatoHora, "hh:mm:ss");
    lxw_format* formatoTitulo = workbook_add_format(livro);
    format_set_bold(formatoTitulo);

    QSet<QString> usados;
    for (const Dataset& d : datasets) {
        const QByteArray nome = nomeFolha(d.nome, usados).toUtf8();
        lxw_worksheet* folha = workbook_add_worksheet(livro, nome.constData());
        if (!folha) {
            // Closing also frees the workbook, and it may write the file, so the removal comes
            // after it.
            workbook_close(livro);
            QFile::remove(parcial);
            throw ErroRelatorio(QStringLiteral("Não foi possível gravar a planilha %1").arg(QDir::toNativeSeparators(caminho)));
        }
        for (int c = 0; c < d.campos.size(); ++c)
            worksheet_write_string(folha, 0, lxw_col_t(c), d.campos[c].toUtf8().constData(), formatoTitulo);
        for (size_t l = 0; l < d.linhas.size(); ++l) {
            // Row 0 holds the field names, so record 0 goes to row 1.
            const lxw_row_t linha = lxw_row_t(l + 1);
            const auto& valores = d.linhas[l];
            // Both limits count: a short record leaves its last cells empty, and values beyond the
            // field list are dropped.
            for (int c = 0; c < valores.size() && c < d.campos.size(); ++c) {
                const QVariant& v = valores[c];
                const lxw_col_t coluna = lxw_col_t(c);
                if (v.isNull() || !v.isValid())
                    continue;
                if (numerico(v)) {
                    worksheet_write_number(folha, linha, coluna, v.toDouble(), nullptr);
                } else if (v.typeId() == QMetaType::QDate) {
                    lxw_datetime dt = dataHora(QDateTime(v.toDate(), QTime(0, 0)));
                    worksheet_write_datetime(folha, linha, coluna, &dt, formatoData);
                } else if (v.typeId() == QMetaType::QDateTime) {
                    lxw_datetime dt = dataHora(v.toDateTime());
                    worksheet_write_datetime(folha, linha, coluna, &dt, formatoDataHora);
                } else if (v.typeId() == QMetaType::QTime) {
                    const QTime t = v.toTime();
                    // A zero date makes the library store the time alone, as a fraction of a day:
                    // 06:00 is 0.25.
                    lxw_datetime dt{0, 0, 0, t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
                    worksheet_write_datetime(folha, linha, coluna, &dt, formatoHora);
                } else {
                    worksheet_write_string(folha, linha, coluna, v.toString().toUtf8().constData(), nullptr);
                }
            }
        }
    }
    // The package is written here and the workbook freed whatever the result, so livro must not be
    // used from this point on.
    const lxw_error e = workbook_close(livro);
    if (e != LXW_NO_ERROR) {
        QFile::remove(parcial);
        conferir(e, caminho);
    }
    // rename replaces an earlier file of that name in one step
    if (std::rename(arquivo.constData(), QFile::encodeName(caminho).constData()) != 0) {
        // errno is read before the removal below, which could overwrite it.
        const QString motivo = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(parcial);
        throw ErroRelatorio(QStringLiteral("Não foi possível gravar a planilha %1: %2")
                                .arg(QDir::toNativeSeparators(caminho), motivo));
    }
}

}  // namespace platform

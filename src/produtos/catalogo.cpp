/*
 * Moves the product table to and from a semicolon-separated text. Both directions follow the
 * column list read from the database, so a value's position in a line is its column's position in
 * that list. Export renders each value by its column type and quotes it where needed; import
 * splits the text into records and converts each value back by the same type. A null and an empty
 * text stay distinct on the way out and back. Each imported line runs under its own savepoint, and
 * one commit follows the last line.
 */
#include "produtos/catalogo.h"

#include "core/codigos.h"
#include "core/comparador_estrutura.h"
#include "core/erro.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>

namespace produtos {

namespace {

// RDB$FIELD_TYPE values the conversions tell apart
enum : int {
    kSmallint = 7, kInteger = 8, kFloat = 10, kData = 12, kHora = 13, kDouble = 27, kTimestamp = 35, kBigint = 16,
    kBlob = 261
};

// Subtype 1 is a text blob and travels like any other text; only the other blob subtypes are left
// out.
bool ehBinario(const core::ColunaEstrutura& c) { return c.tipoCampo == kBlob && c.subTipo != 1; }

QList<core::ColunaEstrutura> colunasProduto(db::Conexao& conexao) {
    const QList<core::ColunaEstrutura> colunas = core::lerEstrutura(conexao).tabelas.value(QStringLiteral("C000025"));
    // A missing table shows up here as an empty list, which would otherwise export blank lines and
    // build statements without columns.
    if (colunas.isEmpty())
        throw core::Erro(QStringLiteral("A tabela de produtos não foi encontrada."));
    return colunas;
}

QString renderizar(const core::ColunaEstrutura& c, const QVariant& v) {
    if (v.isNull() || ehBinario(c))
        return QString();
    switch (c.tipoCampo) {
    case kFloat:
    case kDouble:
        // The shortest form that reads back as the same double, so 12.5 becomes "12,5" whatever
        // the machine's regional settings are.
        return QLocale::c().toString(v.toDouble(), 'g', QLocale::FloatingPointShortest).replace(u'.', u',');
    case kData:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case kTimestamp: {
        const QDateTime d = v.toDateTime();
        // Midnight is written as a bare date; the last format tried in converter turns it back
        // into midnight.
        return d.time() == QTime(0, 0) ? d.toString(QStringLiteral("dd/MM/yyyy"))
                                       : d.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    default:
        return v.toString();
    }
}

QString campoArquivo(const QString& valor, bool nulo) {
    // An empty text needs the two quotes because lerRegistrosCatalogo reads a bare empty value as
    // null.
    if (!nulo && valor.isEmpty())
        return QStringLiteral("\"\"");
    if (!valor.contains(u';') && !valor.contains(u'"') && !valor.contains(u'\n') && !valor.contains(u'\r'))
        return valor;
    return QLatin1Char('"') + QString(valor).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The value to bind for a typed text; nullopt when the column refuses it.
std::optional<QVariant> converter(const core::ColunaEstrutura& c, const QString& t) {
    // Only a bare empty value is null. A quoted empty one goes on, to be kept by text columns and
    // refused by number, date and time columns.
    if (t.isNull())
        return QVariant();
    switch (c.tipoCampo) {
    case kSmallint:
    case kInteger:
    case kBigint: {
        bool ok = false;
        const qlonglong n = t.trimmed().toLongLong(&ok);
        return ok ? std::optional<QVariant>(n) : std::nullopt;
    }
    case kFloat:
    case kDouble: {
        bool ok = false;
        // "12,5" is read as 12.5, while "1.234,56" turns into "1.234.56" and is refused: values
        // must carry no thousands separator.
        const double d = QLocale::c().toDouble(QString(t.trimmed()).replace(u',', u'.'), &ok);
        return ok ? std::optional<QVariant>(d) : std::nullopt;
    }
    case kData:
    case kTimestamp: {
        for (const QString& formato : {QStringLiteral("dd/MM/yyyy hh:mm:ss"), QStringLiteral("dd/MM/yyyy hh:mm"),
                                       QStringLiteral("dd/MM/yyyy")}) {
            // The whole text has to fit the format. A bare date gets midnight as its time, and a
            // date column drops whatever time was given.
            const QDateTime d = QDateTime::fromString(t.trimmed(), formato);
            if (d.isValid())
                return c.tipoCampo == kData ? QVariant(d.date()) : QVariant(d);
        }
        return std::nullopt;
    }
    case kHora: {
        const QTime h = QTime::fromString(t.trimmed(), QStringLiteral("hh:mm:ss"));
        return h.isValid() ? std::optional<QVariant>(h) : std::nullopt;
    }
    default:
        return QVariant(t);
    }
}

}  // namespace

QString textoCatalogo(db::Conexao& conexao) {
    const QList<core::ColunaEstrutura> colunas = colunasProduto(conexao);
    QString texto;
    db::Consulta q(conexao, QStringLiteral("select * from c000025 order by codigo"));
    while (q.proxima()) {
        for (int i = 0; i < colunas.size(); ++i) {
            // Fetched by name, so the order in the file comes from colunas and not from the
            // select.
            const QVariant v = q.valor(colunas[i].nome);
            // A binary column is passed as null and still gets its ";", which keeps the columns
            // after it in their positions.
            texto += campoArquivo(renderizar(colunas[i], v), v.isNull() || ehBinario(colunas[i]));
            texto += QLatin1Char(';');
        }
        texto += QLatin1Char('\n');
    }
    q.fechar();
    conexao.desfazer();
    return texto;
}

void exportarCatalogo(db::Conexao& conexao, const QString& arquivo) {
    const QByteArray dados = textoCatalogo(conexao).toUtf8();
    QSaveFile f(arquivo);
    // commit is reached only after a full write. Leaving without it discards the temporary file
    // and keeps an earlier file of that name as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(dados) != dados.size() || !f.commit())
        throw core::Erro(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, f.errorString()));
}

QList<QStringList> lerRegistrosCatalogo(const QString& texto) {
    QList<QStringList> registros;
    QStringList atual;
    QString campo;
    bool aspas = false, citado = false, algo = false;
    const auto fecharCampo = [&] {
        if (citado)
            atual << (campo.isNull() ? QStringLiteral("") : campo);
        else
            atual << (campo.isEmpty() ? QString() : campo);
        campo = QString();
        citado = false;
    };
    const auto fecharLinha = [&] {
        // Adds a last value that has no ";" after it. After a closing ";" there is nothing to add,
        // and a blank line leaves atual empty and makes no record.
        if (algo || !campo.isEmpty() || citado)
            fecharCampo();
        if (!atual.isEmpty())
            registros << atual;
        atual.clear();
        algo = false;
    };
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar ch = texto[i];
        if (aspas) {
            if (ch == u'"') {
                // A doubled quote inside quotes stands for one quote; a single one ends the quoted
                // part.
                if (i + 1 < texto.size() && texto[i + 1] == u'"') {
                    campo += u'"';
                    ++i;
                } else {
                    aspas = false;
                }
            } else {
                campo += ch;
            }
        } else if (ch == u'"' && campo.isEmpty() && !citado) {
            // Quotes open only at the start of a value. In 5"x the quote falls through to the last
            // branch and is kept as text.
            aspas = citado = true;
        } else if (ch == u';') {
            fecharCampo();
            algo = false;  // a line ends with ";": nothing follows the last value
        } else if (ch == u'\n') {
            fecharLinha();
        } else if (ch != u'\r') {
            campo += ch;
            algo = true;
        }
    }
    fecharLinha();
    return registros;
}

ResultadoCatalogo importarCatalogo(db::Conexao& conexao, const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw core::Erro(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(arquivo, f.errorString()));
    const QList<QStringList> registros = lerRegistrosCatalogo(QString::fromUtf8(f.readAll()));
    QList<core::ColunaEstrutura> colunas = colunasProduto(conexao);
    conexao.desfazer();
    int posCodigo = -1;
    QStringList nomes, insere, altera;
    QList<int> usadas;
    for (int i = 0; i < colunas.size(); ++i) {
        // Left out of both statements, so an update does not touch the stored picture.
        if (ehBinario(colunas[i]))
            continue;
        const QString& n = colunas[i].nome;
        if (n == QStringLiteral("CODIGO"))
            posCodigo = i;
        usadas << i;
        nomes << n;
        insere << QLatin1Char(':') + n;
        // A new product takes the file's ESTOQUE, an existing one keeps its own; CODIGO serves the
        // update only in its where clause.
        if (n != QStringLiteral("ESTOQUE") && n != QStringLiteral("CODIGO"))
            altera << n + QStringLiteral(" = :") + n;
    }
    const QString sqlInsere = QStringLiteral("insert into c000025 (%1) values (%2)").arg(nomes.join(u','), insere.join(u','));
    const QString sqlAltera = QStringLiteral("update c000025 set %1 where CODIGO = :CODIGO").arg(altera.join(u','));

    ResultadoCatalogo r;
    db::Consulta existe(conexao, QStringLiteral("select 1 from c000025 where codigo = :codigo"));
    for (const QStringList& valores : registros) {
        ++r.linhas;
        // Lets a refused line be undone alone, while the lines before it stay pending until the
        // commit at the end.
        conexao.executar(QStringLiteral("savepoint LINHA_CATALOGO"));
        try {
            // Counted against the full column list, binary columns included, because valores is
            // indexed by position in it. Extra values are ignored.
            if (valores.size() < colunas.size() || posCodigo < 0)
                throw core::Erro(QStringLiteral("faltam valores"));
            const QString codigo = core::zerarcodigo(valores[posCodigo].trimmed(), 6);
            existe.param(QStringLiteral("codigo"), codigo);
            const bool achou = existe.proxima();
            existe.fechar();
            db::Consulta grava(conexao, achou ? sqlAltera : sqlInsere);
            for (int i : usadas) {
                const core::ColunaEstrutura& c = colunas[i];
                // The update statement has no ESTOQUE parameter to bind.
                if (achou && c.nome == QStringLiteral("ESTOQUE"))
                    continue;
                // The code is bound in its padded form: "12" is stored as the "000012" it was just
                // looked up by.
                const std::optional<QVariant> v = i == posCodigo ? QVariant(codigo) : converter(c, valores[i]);
                if (!v)
                    throw core::Erro(QStringLiteral("valor inválido"));
                grava.param(c.nome, *v);
            }
            grava.executar();
            conexao.executar(QStringLiteral("release savepoint LINHA_CATALOGO"));
        } catch (const std::exception&) {
            conexao.executar(QStringLiteral("rollback to savepoint LINHA_CATALOGO"));
            ++r.erros;
        }
    }
    conexao.confirmar();
    return r;
}

}  // namespace produtos

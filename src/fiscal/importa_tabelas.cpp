/*
 * Loads the CEST, CFOP and NCM tables from semicolon-separated text files. Each import parses and
 * checks the whole file first, then writes inside one core::postar, so a malformed line stops it
 * before the database is touched. CFOP and NCM replace their table, while CEST only updates NCM
 * rows already there, so it has to run after the NCM import. The count returned is of lines read,
 * not of rows changed.
 */
#include "fiscal/importa_tabelas.h"

#include "core/erro.h"
#include "core/postagem.h"

#include <QFile>
#include <QStringDecoder>
#include <vector>

namespace fiscal {

namespace {

// `numero` is the line's 1-based position in the file, blank lines included.
struct Linha {
    int numero;
    QStringList valores;
};

// The file's lines split at ";", from `primeira` (1-based); each must hold at
// least `minimo` values. Published tables come in UTF-8 or in Latin-1.
std::vector<Linha> lerLinhas(const QString& arquivo, int primeira, int minimo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw core::Erro(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(arquivo, f.errorString()));
    const QByteArray bruto = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texto = utf8(bruto);
    // UTF-8 goes first because it can fail: Latin-1 accepts any byte, so trying it first would
    // garble accented UTF-8 text unnoticed.
    if (utf8.hasError())
        texto = QString::fromLatin1(bruto);
    const QStringList linhas = texto.split(QLatin1Char('\n'));
    std::vector<Linha> r;
    QStringList curtas;
    // With `primeira` 2 the loop starts at index 1, leaving out the first line.
    for (int i = primeira - 1; i < linhas.size(); ++i) {
        // Trimming also removes the carriage return that Windows line ends leave after the split.
        const QString l = linhas[i].trimmed();
        if (l.isEmpty())
            continue;
        QStringList valores = l.split(QLatin1Char(';'));
        for (QString& v : valores)
            v = v.trimmed();
        // Short lines are gathered rather than thrown at once, so the message gives their full
        // count and the first ten numbers.
        if (valores.size() < minimo)
            curtas << QString::number(i + 1);
        else
            r.push_back({i + 1, valores});
    }
    if (!curtas.isEmpty())
        throw core::Erro(QStringLiteral("%1 linha(s) com menos de %2 valores (linha %3). Nada foi importado.")
                             .arg(curtas.size())
                             .arg(minimo)
                             .arg(curtas.mid(0, 10).join(QStringLiteral(", "))));
    return r;
}

}  // namespace

int importarCest(db::Conexao& conexao, const QString& arquivo) {
    const std::vector<Linha> linhas = lerLinhas(arquivo, 2, 5);
    core::postar(conexao, [&] {
        // An NCM missing from the table updates nothing and raises no error here; when one repeats
        // in the file, the last CEST stays.
        db::Consulta& q = conexao.preparada(QStringLiteral("update ncm set CEST = :CEST where NCM = :NCM"));
        for (const Linha& l : linhas)
            q.param(0, l.valores[3]).param(1, l.valores[4]).executar();
    });
    return int(linhas.size());
}

int importarCfop(db::Conexao& conexao, const QString& arquivo) {
    const std::vector<Linha> linhas = lerLinhas(arquivo, 1, 5);
    core::postar(conexao, [&] {
        // Deleting in the same posting as the inserts keeps the old table if one of them fails.
        // CAIXA and FATURAMENTO restart at 0 on each import.
        db::Consulta(conexao, QStringLiteral("delete from C000030")).executar();
        db::Consulta& q = conexao.preparada(QStringLiteral(
            "insert into C000030 (CFOP, NATUREZA, TIPO, CAIXA, FATURAMENTO) values (:CFOP, :NATUREZA, :TIPO, 0, 0)"));
        // The fifth value decides TIPO: exactly "Entrada" gives 1, any other text or casing 2.
        for (const Linha& l : linhas)
            q.param(0, l.valores[0])
                .param(1, l.valores[1])
                .param(2, l.valores[4] == QStringLiteral("Entrada") ? 1 : 2)
                .executar();
    });
    return int(linhas.size());
}

int importarNcm(db::Conexao& conexao, const QString& arquivo) {
    const std::vector<Linha> linhas = lerLinhas(arquivo, 2, 4);
    core::postar(conexao, [&] {
        // The rows go with their CEST, which the insert below does not fill, so importarCest must
        // be run again afterwards.
        db::Consulta(conexao, QStringLiteral("delete from ncm")).executar();
        db::Consulta& q = conexao.preparada(QStringLiteral("insert into ncm (NCM, DESCRICAO) values (:NCM, :DESCRICAO)"));
        for (const Linha& l : linhas)
            q.param(0, l.valores[0]).param(1, QString(l.valores[3]).remove(QLatin1Char('"')).toUpper()).executar();
    });
    return int(linhas.size());
}

}  // namespace fiscal

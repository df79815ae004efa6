#include "core/busca_parte.h"

#include "core/texto.h"
#include "db/banco.h"
#include "db/conexao.h"

#include <QFile>
#include <QSet>

#include <algorithm>

namespace core {

std::optional<OrigemPedaco> origemPedaco(const QString& tabela, const QString& coluna) {
    const QString t = tabela.toUpper();
    const QString c = coluna.toUpper();
    if (t == QLatin1String("C000007") && c == QLatin1String("NOME"))
        return OrigemPedaco::NomeCliente;
    if (t == QLatin1String("C000025") && c == QLatin1String("PRODUTO"))
        return OrigemPedaco::NomeProduto;
    if (t == QLatin1String("C000025") && c == QLatin1String("REFERENCIA"))
        return OrigemPedaco::ReferenciaProduto;
    return std::nullopt;
}

QStringList pedacosDoTexto(const QString& texto) {
    // the engine counts code points, not UTF-16 units
    const QList<uint> pontos = texto.toUcs4();
    if (pontos.size() < 3)
        return texto.isEmpty() ? QStringList() : QStringList{texto};
    QStringList r;
    QSet<QString> vistos;
    for (qsizetype i = 0; i + 3 <= pontos.size(); ++i) {
        const QString p = QString::fromUcs4(reinterpret_cast<const char32_t*>(pontos.constData() + i), 3);
        // pieces equal but for case and accents are the same rows
        if (!vistos.contains(semAcentos(maiusculas(p)))) {
            vistos.insert(semAcentos(maiusculas(p)));
            r << p;
        }
    }
    return r;
}

namespace {

// How seldom names hold a piece's characters, roughly: digits, then the
// letters Portuguese names seldom use.
int raridade(const QString& pedaco) {
    int r = 0;
    for (QChar c : semAcentos(maiusculas(pedaco))) {
        if (c.isDigit())
            r += 3;
        else if (QStringLiteral("KWYXZJQHFV").contains(c))
            r += 2;
        else if (!QStringLiteral("AEIOSRNDMTCU ").contains(c))
            r += 1;
    }
    return r;
}

}  // namespace

std::optional<JuncaoParte> juncaoParte(db::Conexao& conexao, OrigemPedaco origem, const QString& texto,
                                       const QString& codigo) {
    QStringList pedacos = pedacosDoTexto(texto);
    if (pedacos.isEmpty())
        return std::nullopt;
    // a text of one or two characters is the start of the pieces that hold it
    // One character is held by most names, and the engine finds the pieces
    // beginning with it only slowly: the walk fills the first block at once.
    if (pedacos.front().toUcs4().size() < 2)
        return std::nullopt;
    const bool curto = pedacos.front().toUcs4().size() < 3;
    const QString teste = curto ? QStringLiteral("PEDACO starting with :pedaco") : QStringLiteral("PEDACO = :pedaco");
    // the rows holding a piece, counted no further than `limite`
    auto contar = [&](const QString& p, int limite) {
        db::Consulta q(conexao, QStringLiteral("select count(*) as N from (select first %1 1 as X from BUSCA_PEDACO "
                                               "where ORIGEM = :origem and %2)")
                                    .arg(limite)
                                    .arg(teste));
        q.param(QStringLiteral("origem"), static_cast<int>(origem)).param(QStringLiteral("pedaco"), p);
        q.proxima();
        return static_cast<int>(q.inteiro(QStringLiteral("N")));
    };
    QString escolhido;
    try {
        // pieces only half written (a structure update that failed midway)
        // would hide rows: the walk serves until they are whole
        db::Consulta feito(conexao, QStringLiteral("select first 1 1 from BUSCA_PEDACO where ORIGEM = 0"));
        if (!feito.proxima())
            return std::nullopt;
        // Any piece of the text holds every row the text is in: which one is
        // taken decides only the cost, so a long text counts only its likely
        // rarest pieces (digits, letters names seldom hold).
        std::stable_sort(pedacos.begin(), pedacos.end(),
                         [](const QString& a, const QString& b) { return raridade(a) > raridade(b); });
        // First the rarest piece, each counted no further than the rarest so
        // far, so a common piece costs no more than the rows the search will
        // check anyway.
        int menor = kLimitePedaco + 1;
        for (const QString& p : pedacos.mid(0, 8)) {
            const int n = contar(p, menor);
            if (n < menor) {
                menor = n;
                escolhido = p;
            }
            if (n == 0)
                break;
        }
        // Every piece common: a text many names hold fills the first block of
        // the walk at once, but common pieces in an order few names hold
        // ("48213", words in an uncommon order) would have it walk every
        // name: the likeliest rare piece, when a sort of some thousand rows
        // can take it.
        // (A text of one or two characters held by that many rows is common.)
        if (escolhido.isEmpty() && !curto && contar(pedacos.front(), kLimitePedacoComum + 1) <= kLimitePedacoComum)
            escolhido = pedacos.front();
    } catch (const db::Erro&) {
        return std::nullopt;
    }
    if (escolhido.isEmpty())
        return std::nullopt;
    // A code with several pieces starting with a short text comes once.
    return JuncaoParte{QStringLiteral(" join (select distinct CODIGO as CODIGO_PEDACO from BUSCA_PEDACO where "
                                      "ORIGEM = :origem_pedaco and %1) BUSCA_PARTE on BUSCA_PARTE.CODIGO_PEDACO = %2")
                           .arg(QString(teste).replace(QStringLiteral(":pedaco"), QStringLiteral(":pedaco_busca")),
                                codigo),
                       {{QStringLiteral("origem_pedaco"), static_cast<int>(origem)},
                        {QStringLiteral("pedaco_busca"), escolhido}}};
}

namespace {

bool buscaParteCompleta(db::Conexao& conexao) {
    try {
        // its own transaction, ended before any drop the answer leads to
        db::Transacao t(conexao);
        db::Consulta q(t,
                       QStringLiteral("select (select count(*) from rdb$triggers where rdb$trigger_name in "
                                      "('C000007_BUSCA_PEDACO', 'C000025_BUSCA_PEDACO') and rdb$trigger_inactive = 0) "
                                      "as GATILHOS, (select count(*) from (select first 1 1 as X from BUSCA_PEDACO "
                                      "where ORIGEM = 0)) as FEITO from rdb$database"));
        q.proxima();
        const bool completa = q.inteiro(QStringLiteral("GATILHOS")) == 2 && q.inteiro(QStringLiteral("FEITO")) == 1;
        q.fechar();
        t.desfazer();
        return completa;
    } catch (const db::Erro&) {
        return false;  // no table yet
    }
}

}  // namespace

void DescartarBuscaParte(db::Conexao& conexao) {
    for (const char* ddl : {"DROP TRIGGER C000007_BUSCA_PEDACO", "DROP TRIGGER C000025_BUSCA_PEDACO",
                            "DROP PROCEDURE BUSCA_PEDACO_GRAVAR", "DROP PROCEDURE BUSCA_PEDACO_ACRESCENTAR",
                            "DROP TABLE BUSCA_PEDACO"}) {
        try {
            db::Transacao t(conexao);
            db::Consulta(t, QString::fromLatin1(ddl)).executar();
            t.confirmar();
        } catch (const db::Erro&) {
        }
    }
}

bool GarantirBuscaParte(db::Conexao& conexao) {
    if (buscaParteCompleta(conexao))
        return false;
    // whatever an earlier attempt or a structure copy left is made again whole
    DescartarBuscaParte(conexao);
    QFile f(QStringLiteral(":/schema/principal/170_busca_parte.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    try {
        db::executarScript(conexao, QString::fromUtf8(f.readAll()));
        return true;
    } catch (const db::Erro&) {
        return false;
    }
}

}  // namespace core

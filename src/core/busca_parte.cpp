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

QString inicioDePalavra(const QString& texto) {
    const qsizetype espaco = texto.indexOf(QLatin1Char(' '));
    if (espaco < 0)
        return {};
    const QList<uint> pontos = texto.mid(espaco + 1).toUcs4();
    if (pontos.isEmpty() || pontos.front() == ' ')
        return {};
    const qsizetype n = std::min<qsizetype>(pontos.size(), kTamanhoPalavra);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(pontos.constData()), n);
}

QString inicioDaParte(db::Conexao& conexao, OrigemPedaco origem, const QStringList& pedacos) {
    if (pedacos.isEmpty() || pedacos.front().toUcs4().size() < 3)
        return {};
    // the greatest of the pieces' limits; a piece no row holds leaves the
    // others (the text is then in no name, and any start is right)
    QStringList partes;
    QVariantMap params;
    for (qsizetype i = 0; i < pedacos.size(); ++i) {
        partes << QStringLiteral("select (select min(NOME) from BUSCA_LIMITE where ORIGEM = :origem and PEDACO = "
                                 ":p%1) as L from rdb$database")
                      .arg(i);
        params.insert(QStringLiteral("p%1").arg(i), pedacos[i]);
    }
    try {
        db::Consulta feito(conexao, QStringLiteral("select first 1 1 from BUSCA_LIMITE where ORIGEM = 0"));
        if (!feito.proxima())
            return {};
        db::Consulta q(conexao,
                       QStringLiteral("select max(L) as L from (") + partes.join(QStringLiteral(" union all ")) +
                           QStringLiteral(")"));
        q.param(QStringLiteral("origem"), static_cast<int>(origem));
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.param(it.key(), it.value());
        if (!q.proxima())
            return {};
        return q.texto(QStringLiteral("L"));
    } catch (const db::Erro&) {
        return {};  // a database not yet holding the limits
    }
}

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
    // the rows of `tabela` passing `condicao` for `p`, counted no further than `limite`
    auto contar = [&](const char* tabela, const QString& condicao, const QString& p, int limite) {
        db::Consulta q(conexao, QStringLiteral("select count(*) as N from (select first %1 1 as X from %2 "
                                               "where ORIGEM = :origem and %3)")
                                    .arg(limite)
                                    .arg(QLatin1String(tabela), condicao));
        q.param(QStringLiteral("origem"), static_cast<int>(origem)).param(QStringLiteral("pedaco"), p);
        q.proxima();
        return static_cast<int>(q.inteiro(QStringLiteral("N")));
    };
    // pieces only half written (a structure update that failed midway)
    // would hide rows: the walk serves until they are whole
    auto inteira = [&](const char* tabela) {
        db::Consulta feito(conexao,
                           QStringLiteral("select first 1 1 from %1 where ORIGEM = 0").arg(QLatin1String(tabela)));
        return feito.proxima();
    };
    // A text of up to kTamanhoTrecho characters is the start of a stretch of
    // every name holding it, and of no other: its rows are the matches
    // themselves. More of them than a block can sort at once make the text
    // common enough for the walk to fill the first block.
    const QList<uint> pontos = texto.toUcs4();
    bool comum = false;
    if (pontos.front() != ' ' && pontos.size() <= kTamanhoTrecho) {
        try {
            if (inteira("BUSCA_TRECHO")) {
                const QString condicao = QStringLiteral("PEDACO starting with :pedaco");
                const int limite = pontos.size() < 3 ? kLimiteTrechoCurto : kLimiteTrecho;
                if (contar("BUSCA_TRECHO", condicao, texto, limite + 1) <= limite)
                    return JuncaoParte{QStringLiteral(" join (select distinct CODIGO as CODIGO_PEDACO from "
                                                      "BUSCA_TRECHO where ORIGEM = :origem_pedaco and PEDACO "
                                                      "starting with :pedaco_busca) BUSCA_PARTE on "
                                                      "BUSCA_PARTE.CODIGO_PEDACO = %1")
                                           .arg(codigo),
                                       {{QStringLiteral("origem_pedaco"), static_cast<int>(origem)},
                                        {QStringLiteral("pedaco_busca"), texto}},
                                       {}};
                comum = true;
            }
        } catch (const db::Erro&) {
        }
    }
    QString escolhido;
    bool porPalavra = false;
    if (!comum) {
        try {
            if (!inteira("BUSCA_PEDACO"))
                return std::nullopt;
            // A text of several words holds the start of a word of each name it
            // is in, with what follows: common words in an order few names hold
            // ("ANA SOUZA 99") are found by that start, fewer rows than any of
            // their pieces. A database not yet holding the starts goes on
            // without them.
            QString palavra = inicioDePalavra(texto);
            if (palavra.toUcs4().size() < 2)
                palavra.clear();
            auto contarPalavra = [&](int limite) {
                try {
                    if (inteira("BUSCA_PALAVRA"))
                        return contar("BUSCA_PALAVRA", QStringLiteral("PEDACO starting with :pedaco"), palavra, limite);
                } catch (const db::Erro&) {
                }
                palavra.clear();
                return limite;
            };
            // Any piece of the text holds every row the text is in: which one is
            // taken decides only the cost, so a long text counts only its likely
            // rarest pieces (digits, letters names seldom hold).
            std::stable_sort(pedacos.begin(), pedacos.end(),
                             [](const QString& a, const QString& b) { return raridade(a) > raridade(b); });
            // First the rarest piece, each counted no further than the rarest so
            // far, so a common piece costs no more than the rows the search will
            // check anyway; the start of a word right after the likeliest rare
            // piece, which bounds it.
            int menor = kLimitePedaco + 1;
            bool palavraContada = false;
            for (const QString& p : pedacos.mid(0, 8)) {
                const int n = contar("BUSCA_PEDACO", teste, p, menor);
                if (n < menor) {
                    menor = n;
                    escolhido = p;
                    porPalavra = false;
                }
                if (menor > 0 && !palavraContada && !palavra.isEmpty()) {
                    palavraContada = true;
                    const int m = contarPalavra(menor);
                    if (m < menor) {
                        menor = m;
                        escolhido = palavra;
                        porPalavra = true;
                    }
                }
                if (menor == 0)
                    break;
            }
            // Every piece common: a text many names hold fills the first block of
            // the walk at once, but common pieces in an order few names hold
            // ("48213", words in an uncommon order) would have it walk every
            // name: the start of a word, or else the likeliest rare piece, when a
            // sort of some thousand rows can take it.
            // (A text of one or two characters held by that many rows is common.)
            if (escolhido.isEmpty() && !palavra.isEmpty() && contarPalavra(kLimitePedacoComum + 1) <= kLimitePedacoComum) {
                escolhido = palavra;
                porPalavra = true;
            }
            if (escolhido.isEmpty() && !curto &&
                contar("BUSCA_PEDACO", teste, pedacos.front(), kLimitePedacoComum + 1) <= kLimitePedacoComum)
                escolhido = pedacos.front();
        } catch (const db::Erro&) {
            return std::nullopt;
        }
    }
    if (escolhido.isEmpty()) {
        // the walk, from where the first name holding every piece may be
        const QString limite = curto ? QString() : inicioDaParte(conexao, origem, pedacos);
        if (limite.isEmpty() || !codigo.endsWith(QLatin1String("CODIGO")))
            return std::nullopt;
        const QString coluna = origem == OrigemPedaco::NomeCliente    ? QStringLiteral("NOME")
                               : origem == OrigemPedaco::NomeProduto ? QStringLiteral("PRODUTO")
                                                                      : QStringLiteral("REFERENCIA");
        // the name with the code's qualifier, as the name index holds it
        QString nome = codigo;
        nome.replace(nome.size() - 6, 6, coluna);
        return JuncaoParte{{},
                           {{QStringLiteral("limite_parte"), limite}},
                           QStringLiteral(" and %1 collate UNICODE_CI_AI >= :limite_parte").arg(nome)};
    }
    // A code with several pieces starting with a short text comes once.
    const QString condicao = porPalavra ? QStringLiteral("PEDACO starting with :pedaco_busca")
                                        : QString(teste).replace(QStringLiteral(":pedaco"), QStringLiteral(":pedaco_busca"));
    return JuncaoParte{QStringLiteral(" join (select distinct CODIGO as CODIGO_PEDACO from %1 where "
                                      "ORIGEM = :origem_pedaco and %2) BUSCA_PARTE on BUSCA_PARTE.CODIGO_PEDACO = %3")
                           .arg(porPalavra ? QStringLiteral("BUSCA_PALAVRA") : QStringLiteral("BUSCA_PEDACO"),
                                condicao, codigo),
                       {{QStringLiteral("origem_pedaco"), static_cast<int>(origem)},
                        {QStringLiteral("pedaco_busca"), escolhido}},
                       {}};
}

namespace {

// A kept table of pieces: its script, its triggers, and what to drop to make it again.
struct TabelaPedacos {
    const char* tabela;
    const char* script;
    const char* gatilhos[2];
    const char* procedimentos[2];
};

constexpr TabelaPedacos kTabelas[] = {
    {"BUSCA_PEDACO", ":/schema/principal/170_busca_parte.sql", {"C000007_BUSCA_PEDACO", "C000025_BUSCA_PEDACO"},
     {"BUSCA_PEDACO_GRAVAR", "BUSCA_PEDACO_ACRESCENTAR"}},
    {"BUSCA_PALAVRA", ":/schema/principal/227_busca_palavra.sql", {"C000007_BUSCA_PALAVRA", "C000025_BUSCA_PALAVRA"},
     {"BUSCA_PALAVRA_GRAVAR", "BUSCA_PALAVRA_ACRESCENTAR"}},
    {"BUSCA_LIMITE", ":/schema/principal/245_busca_limite.sql", {"C000007_BUSCA_LIMITE", "C000025_BUSCA_LIMITE"},
     {"BUSCA_LIMITE_ACRESCENTAR", nullptr}},
    {"BUSCA_TRECHO", ":/schema/principal/258_busca_trecho.sql", {"C000007_BUSCA_TRECHO", "C000025_BUSCA_TRECHO"},
     {"BUSCA_TRECHO_GRAVAR", "BUSCA_TRECHO_ACRESCENTAR"}},
};

bool completa(db::Conexao& conexao, const TabelaPedacos& t) {
    try {
        // its own transaction, ended before any drop the answer leads to
        db::Transacao tr(conexao);
        db::Consulta q(tr, QStringLiteral("select (select count(*) from rdb$triggers where rdb$trigger_name in "
                                          "('%1', '%2') and rdb$trigger_inactive = 0) as GATILHOS, (select count(*) "
                                          "from (select first 1 1 as X from %3 where ORIGEM = 0)) as FEITO from "
                                          "rdb$database")
                               .arg(QLatin1String(t.gatilhos[0]), QLatin1String(t.gatilhos[1]),
                                    QLatin1String(t.tabela)));
        q.proxima();
        const bool r = q.inteiro(QStringLiteral("GATILHOS")) == 2 && q.inteiro(QStringLiteral("FEITO")) == 1;
        q.fechar();
        tr.desfazer();
        return r;
    } catch (const db::Erro&) {
        return false;  // no table yet
    }
}

void descartar(db::Conexao& conexao, const TabelaPedacos& t) {
    QStringList ddl;
    for (const char* g : t.gatilhos)
        ddl << QStringLiteral("DROP TRIGGER ") + QLatin1String(g);
    for (const char* p : t.procedimentos)
        if (p)
            ddl << QStringLiteral("DROP PROCEDURE ") + QLatin1String(p);
    ddl << QStringLiteral("DROP TABLE ") + QLatin1String(t.tabela);
    for (const QString& comando : ddl) {
        try {
            db::Transacao tr(conexao);
            db::Consulta(tr, comando).executar();
            tr.confirmar();
        } catch (const db::Erro&) {
        }
    }
}

}  // namespace

void DescartarBuscaParte(db::Conexao& conexao) {
    for (const TabelaPedacos& t : kTabelas)
        descartar(conexao, t);
}

bool GarantirBuscaParte(db::Conexao& conexao) {
    bool fez = false;
    for (const TabelaPedacos& t : kTabelas) {
        if (completa(conexao, t))
            continue;
        // whatever an earlier attempt or a structure copy left is made again whole
        descartar(conexao, t);
        QFile f(QString::fromLatin1(t.script));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        try {
            db::executarScript(conexao, QString::fromUtf8(f.readAll()));
            fez = true;
        } catch (const db::Erro&) {
        }
    }
    return fez;
}

}  // namespace core

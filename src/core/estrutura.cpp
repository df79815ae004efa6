#include "core/estrutura.h"

#include "core/instalacao.h"
#include "db/banco.h"
#include "db/conexao.h"

#include <QCryptographicHash>
#include <QFile>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

namespace core {

namespace {

struct Campo {
    const char* tabela;
    const char* coluna;
    const char* tipo;
};

// Order matters: databases in the field get the columns in this order.
const Campo kCampos[] = {
    {"C000001", "USA_CAIXA_PADRAO_USUARIO", "INTEGER"},
    {"C000001", "TEXTO_PADRAO_VENDA", "VARCHAR(200)"},
    {"C000001", "TEXTO_PADRAO_DEVOLUCAO", "VARCHAR(200)"},
    {"C000001", "TEXTO_PADRAO_GARANTIA", "VARCHAR(200)"},
    {"C000001", "VERSAOBD", "VARCHAR(20)"},
    {"C000003", "COD_CAIXA", "VARCHAR(6)"},
    {"C000025", "IND_CFOP_VENDA_DENTRO", "VARCHAR(6)"},
    {"C000025", "CODCONTA", "VARCHAR(6)"},
    {"C000025", "IND_CFOP_VENDA_FORA", "VARCHAR(6)"},
    {"C000025", "IND_CFOP_DEVOLUCAO_DENTRO", "VARCHAR(6)"},
    {"C000025", "IND_CFOP_DEVOLUCAO_FORA", "VARCHAR(6)"},
    {"C000025", "IND_CFOP_GARANTIA_DENTRO", "VARCHAR(6)"},
    {"C000025", "IND_CFOP_GARANTIA_FORA", "VARCHAR(6)"},
    {"C000032", "CODFILIAL", "VARCHAR(6)"},
    {"C000049", "EMAIL_ENVIADO", "INTEGER"},
    {"C000061", "NATUREZA", "VARCHAR(20)"},
    {"C000061", "HORA", "VARCHAR(20)"},
    {"C000041", "contadig", "VARCHAR(20)"},
    {"C000041", "agenciadig", "VARCHAR(20)"},
    {"C000064", "contadig", "VARCHAR(20)"},
    {"C000064", "codcontadig", "VARCHAR(20)"},
    {"C000064", "agenciadig", "VARCHAR(20)"},
    {"C000064", "convenio", "VARCHAR(20)"},
    {"C000064", "CNPJ", "VARCHAR(25)"},
    {"C000082", "SEQUENCIANF", "INTEGER"},
    {"C000096", "FINALIZADO", "INTEGER"},
    {"C000096", "CODFILIAL", "VARCHAR(6)"},
    {"C999999", "EMAIL_FINANCEIRO", "VARCHAR(200)"},
    {"AGENDA_PERSONALIZADA", "GROUPID", "INTEGER"},
};

struct Indice {
    const char* nome;
    const char* ddl;
    // For a unique key: what the rows are, and a select that gives one text
    // per value held more than once (at most a few), to name them when the
    // key cannot be made because of them.
    const char* repetidos = nullptr;
    const char* consultaRepetidos = nullptr;
};

// The key of an output invoice's number: number, model and series; an entry
// invoice (MOVIMENTO "E") or one without a number or a model has none.
#define OMBRISA_CHAVE_NUMERO_NOTA                                                                           \
    "iif(MOVIMENTO = 'E' or coalesce(MODELO_NF, '') = '', null, nullif(NUMERO, '') || '|' || MODELO_NF || " \
    "'|' || coalesce(SERIE_NF, ''))"

// The same names and definitions as in the schema files.
const Indice kIndices[] = {
    {"IX_C000025_CODBARRA", "CREATE INDEX IX_C000025_CODBARRA ON c000025 (CODBARRA)"},
    {"IX_C000025_PRODUTO", "CREATE INDEX IX_C000025_PRODUTO ON c000025 COMPUTED BY (UPPER(PRODUTO))"},
    {"IX_C000025_PRODUTO_AI", "CREATE INDEX IX_C000025_PRODUTO_AI ON c000025 COMPUTED BY (PRODUTO COLLATE UNICODE_CI_AI)"},
    {"IX_C000025_CODFORNECEDOR", "CREATE INDEX IX_C000025_CODFORNECEDOR ON c000025 (CODFORNECEDOR)"},
    {"IX_C000025_CODMARCA", "CREATE INDEX IX_C000025_CODMARCA ON c000025 (CODMARCA)"},
    {"IX_FORNECEDOR_CODIGO_CODIGO", "CREATE INDEX IX_FORNECEDOR_CODIGO_CODIGO ON FORNECEDOR_CODIGO (CODFORNECEDOR, CODIGO)"},
    {"PK_C000032", "ALTER TABLE c000032 ADD CONSTRAINT PK_C000032 PRIMARY KEY (CODIGO)"},
    {"IX_C000032_CODPRODUTO_DATA", "CREATE INDEX IX_C000032_CODPRODUTO_DATA ON c000032 (CODPRODUTO, DATA)"},
    {"IX_C000032_PRODUTO_MOV_DATA", "CREATE INDEX IX_C000032_PRODUTO_MOV_DATA ON c000032 (CODPRODUTO, MOVIMENTO, DATA)"},
    {"IX_C000032_CODNOTA", "CREATE INDEX IX_C000032_CODNOTA ON c000032 (CODNOTA)"},
    {"IX_C000032_DATA", "CREATE INDEX IX_C000032_DATA ON c000032 (DATA)"},
    // the lookups' accent-insensitive names and documents without punctuation
    {"IX_C000006_CIDADE_AI", "CREATE INDEX IX_C000006_CIDADE_AI ON c000006 COMPUTED BY (CIDADE COLLATE UNICODE_CI_AI)"},
    {"IX_CNAE_DESCRICAO_AI", "CREATE INDEX IX_CNAE_DESCRICAO_AI ON cnae COMPUTED BY (DESCRICAO COLLATE UNICODE_CI_AI)"},
    {"IX_C000008_NOME_AI", "CREATE INDEX IX_C000008_NOME_AI ON c000008 COMPUTED BY (NOME COLLATE UNICODE_CI_AI)"},
    {"IX_C000008_CPF_DIGITOS", "CREATE INDEX IX_C000008_CPF_DIGITOS ON c000008 COMPUTED BY (replace(replace(replace(CPF, '.', ''), '-', ''), '/', ''))"},
    {"IX_C000009_NOME_AI", "CREATE INDEX IX_C000009_NOME_AI ON c000009 COMPUTED BY (NOME COLLATE UNICODE_CI_AI)"},
    {"IX_C000009_FANTASIA_AI", "CREATE INDEX IX_C000009_FANTASIA_AI ON c000009 COMPUTED BY (FANTASIA COLLATE UNICODE_CI_AI)"},
    {"IX_C000009_CNPJ_DIGITOS", "CREATE INDEX IX_C000009_CNPJ_DIGITOS ON c000009 COMPUTED BY (replace(replace(replace(CNPJ, '.', ''), '-', ''), '/', ''))"},
    {"IX_C000010_NOME_AI", "CREATE INDEX IX_C000010_NOME_AI ON c000010 COMPUTED BY (NOME COLLATE UNICODE_CI_AI)"},
    {"IX_C000011_SERVICO_AI", "CREATE INDEX IX_C000011_SERVICO_AI ON c000011 COMPUTED BY (SERVICO COLLATE UNICODE_CI_AI)"},
    {"IX_C000007_NOME_AI", "CREATE INDEX IX_C000007_NOME_AI ON c000007 COMPUTED BY (NOME COLLATE UNICODE_CI_AI)"},
    {"IX_C000007_APELIDO_AI", "CREATE INDEX IX_C000007_APELIDO_AI ON c000007 COMPUTED BY (APELIDO COLLATE UNICODE_CI_AI)"},
    {"IX_C000007_CPF_DIGITOS", "CREATE INDEX IX_C000007_CPF_DIGITOS ON c000007 COMPUTED BY (replace(replace(replace(CPF, '.', ''), '-', ''), '/', ''))"},
    // groups and subgroups: their lookups and the subgroups and sizes of one parent
    {"IX_C000017_GRUPO_AI", "CREATE INDEX IX_C000017_GRUPO_AI ON c000017 COMPUTED BY (GRUPO COLLATE UNICODE_CI_AI)"},
    {"IX_C000018_SUBGRUPO_AI", "CREATE INDEX IX_C000018_SUBGRUPO_AI ON c000018 COMPUTED BY (SUBGRUPO COLLATE UNICODE_CI_AI)"},
    {"IX_C000018_CODGRUPO", "CREATE INDEX IX_C000018_CODGRUPO ON c000018 (CODGRUPO)"},
    {"IX_C000020_CODSUBGRUPO", "CREATE INDEX IX_C000020_CODSUBGRUPO ON c000020 (CODSUBGRUPO)"},
    // the receivables lists: by client and due date, by due date, by sale, by control number
    {"IX_C000049_CLIENTE_VENCIMENTO", "CREATE INDEX IX_C000049_CLIENTE_VENCIMENTO ON c000049 (CODCLIENTE, DATA_VENCIMENTO)"},
    {"IX_C000049_VENCIMENTO", "CREATE INDEX IX_C000049_VENCIMENTO ON c000049 (DATA_VENCIMENTO)"},
    {"IX_C000049_CODVENDA", "CREATE INDEX IX_C000049_CODVENDA ON c000049 (CODVENDA)"},
    {"IX_C000049_CONTROLE_INTERNO", "CREATE INDEX IX_C000049_CONTROLE_INTERNO ON c000049 (CONTROLE_INTERNO)"},
    // the sales reports: a period's sales in date and code order
    {"IX_C000048_DATA_CODIGO", "CREATE INDEX IX_C000048_DATA_CODIGO ON c000048 (DATA, CODIGO)"},
    // the pre-sale list: every TIPO but the point of sale's quotes (9)
    {"IX_C000074_TIPO", "CREATE INDEX IX_C000074_TIPO ON c000074 (TIPO)"},
    // the service-order list by situation ("ABERTA")
    {"IX_C000051_SITUACAO", "CREATE INDEX IX_C000051_SITUACAO ON c000051 (SITUACAO)"},
    // the output-invoice list's date range
    {"IX_C000061_DATA", "CREATE INDEX IX_C000061_DATA ON c000061 (DATA)"},
    // one invoice per imported outside sale
    {"IX_C000061_REFERENCIA_PDV", "CREATE UNIQUE INDEX IX_C000061_REFERENCIA_PDV ON c000061 (REFERENCIA_PDV)"},
    // one purchase per access key; notes typed by hand have none
    {"IX_C000087_CHAVE", "CREATE UNIQUE INDEX IX_C000087_CHAVE ON c000087 COMPUTED BY (nullif(trim(CHAVE), ''))",
     "Notas de compra com a mesma chave de acesso",
     "select first 10 'chave ' || trim(CHAVE) || ' (' || count(*) || ' notas)' from c000087 "
     "where nullif(trim(CHAVE), '') is not null group by trim(CHAVE) having count(*) > 1 order by 1"},
    // one output invoice per number, model and series
    {"IX_C000061_NUMERO_UNICO",
     "CREATE UNIQUE INDEX IX_C000061_NUMERO_UNICO ON c000061 COMPUTED BY (" OMBRISA_CHAVE_NUMERO_NOTA ")",
     "Notas fiscais de saída com o mesmo número, modelo e série",
     "select first 10 'nº ' || max(NUMERO) || ' modelo ' || coalesce(nullif(max(MODELO_NF), ''), '-') || "
     "' série ' || coalesce(nullif(max(SERIE_NF), ''), '-') || ' (' || count(*) || ' notas)' from c000061 where " OMBRISA_CHAVE_NUMERO_NOTA
     " is not null group by " OMBRISA_CHAVE_NUMERO_NOTA " having count(*) > 1 order by 1"},
};

#undef OMBRISA_CHAVE_NUMERO_NOTA

// The values a unique key meets more than once, as its select names them.
QStringList repetidosDe(db::Conexao& conexao, const Indice& i) {
    QStringList r;
    try {
        db::Consulta q(conexao, QString::fromUtf8(i.consultaRepetidos));
        while (q.proxima())
            r << q.valor(0).toString().trimmed();
    } catch (const db::Erro&) {
    }
    return r;
}

}  // namespace

QStringList GarantirIndices(db::Conexao& conexao, QStringList* avisos) {
    // the names there are, read once: this runs at every start
    QSet<QString> existentes;
    {
        // a key's index takes the constraint's name
        db::Consulta q(conexao, QStringLiteral("select trim(rdb$index_name) from rdb$indices "
                                               "union all select trim(rdb$constraint_name) from rdb$relation_constraints"));
        while (q.proxima())
            existentes.insert(q.valor(0).toString());
    }
    QStringList criados;
    for (const Indice& i : kIndices) {
        const QString nome = QString::fromLatin1(i.nome);
        if (existentes.contains(nome))
            continue;
        try {
            db::Transacao t(conexao);
            db::Consulta(t, QString::fromLatin1(i.ddl)).executar();
            t.confirmar();
            criados << nome;
        } catch (const db::Erro&) {
            // A unique key held back by rows the database already repeats:
            // the start goes on, and the shop is told which rows to mend.
            if (avisos && i.consultaRepetidos) {
                const QStringList repetidos = repetidosDe(conexao, i);
                if (!repetidos.isEmpty())
                    *avisos << QStringLiteral("%1 impedem a criação da chave %2: %3. Corrija ou exclua as repetidas; "
                                              "a chave será criada na próxima abertura do sistema.")
                                   .arg(QString::fromUtf8(i.repetidos), nome, repetidos.join(QStringLiteral("; ")));
            }
        }
    }
    return criados;
}

bool GarantirCampo(db::Conexao& conexao, const QString& tabela, const QString& coluna, const QString& tipo) {
    try {
        {
            db::Consulta q(conexao,
                           QStringLiteral("select 1 from rdb$relation_fields where trim(rdb$relation_name) = :tabela "
                                          "and trim(rdb$field_name) = :coluna"));
            q.param(QStringLiteral("tabela"), tabela.toUpper()).param(QStringLiteral("coluna"), coluna.toUpper());
            if (q.proxima())
                return false;
        }
        // table, column and type come from the list above, never from input;
        // the change commits on its own, apart from any pending work
        db::Transacao t(conexao);
        db::Consulta alterar(t, QStringLiteral("ALTER TABLE ") + tabela + QStringLiteral(" ADD ") + coluna +
                                    QLatin1Char(' ') + tipo);
        alterar.executar();
        t.confirmar();
        return true;
    } catch (const db::Erro&) {
        return false;
    }
}

bool GarantirLargura(db::Conexao& conexao, const QString& tabela, const QString& coluna, int caracteres) {
    try {
        {
            db::Consulta q(conexao,
                           QStringLiteral("select f.RDB$CHARACTER_LENGTH as N from rdb$relation_fields r "
                                          "join rdb$fields f on f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE "
                                          "where trim(r.rdb$relation_name) = :tabela and trim(r.rdb$field_name) = :coluna "
                                          "and f.RDB$FIELD_TYPE = 37"));
            q.param(QStringLiteral("tabela"), tabela.toUpper()).param(QStringLiteral("coluna"), coluna.toUpper());
            if (!q.proxima() || q.ehNulo(QStringLiteral("N")) || q.inteiro(QStringLiteral("N")) >= caracteres)
                return false;
        }
        // widening a VARCHAR keeps every stored value; Firebird never narrows one
        db::Transacao t(conexao);
        db::Consulta alterar(t, QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE VARCHAR(%3)")
                                    .arg(tabela, coluna)
                                    .arg(caracteres));
        alterar.executar();
        t.confirmar();
        return true;
    } catch (const db::Erro&) {
        return false;
    }
}

namespace {

// The columns of the given tables, each with its text width (0 for other
// types), read in one statement: this runs at every start, and asking the
// catalogue column by column cost a read of it each time.
std::optional<QHash<QString, int>> colunasDe(db::Conexao& conexao, const QSet<QString>& tabelas) {
    QStringList nomes;
    for (const QString& t : tabelas)
        nomes << QLatin1Char('\'') + t + QLatin1Char('\'');  // names from this file's lists, never from input
    try {
        db::Consulta q(conexao, QStringLiteral("select trim(r.rdb$relation_name) || '.' || trim(r.rdb$field_name) as C, "
                                               "iif(f.rdb$field_type = 37, f.rdb$character_length, 0) as N "
                                               "from rdb$relation_fields r join rdb$fields f on "
                                               "f.rdb$field_name = r.rdb$field_source where r.rdb$relation_name in (%1)")
                                    .arg(nomes.join(QStringLiteral(", "))));
        QHash<QString, int> r;
        while (q.proxima())
            r.insert(q.texto(QStringLiteral("C")), int(q.inteiro(QStringLiteral("N"))));
        return r;
    } catch (const db::Erro&) {
        return std::nullopt;  // each column is then asked on its own
    }
}

}  // namespace

namespace {

const Campo kSempre[] = {
    {"C000001", "VERSAOBD", "VARCHAR(20)"},
    // the NF-e certificate's serial, which databases made by this program's first versions lack
    {"C000001", "NFE_CERTIFICADO", "VARCHAR(60)"},
    // the letters of the cost code printed on product labels
    {"C000001", "ETIQUETA_CODIGO_CUSTO", "VARCHAR(10)"},
    // the outside point-of-sale sale an invoice was imported from
    {"C000061", "REFERENCIA_PDV", "VARCHAR(40)"},
    // the tax authority's registration of an invoice's cancellation
    {"C000061", "PROTOCOLO_CANCELAMENTO", "VARCHAR(20)"},
    {"C000061", "XML_CANCELAMENTO", "VARCHAR(240)"},
};
// the sale columns the quote routes and the freight write
const Campo kVenda[] = {
    {"C000048", "NRVENDA", "VARCHAR(10)"},      {"C000048", "HORA", "VARCHAR(20)"},
    {"C000048", "CLIENTE", "VARCHAR(80)"},      {"C000048", "CODTRANSPORTADOR", "VARCHAR(6)"},
    {"C000048", "CODVEICULO", "VARCHAR(6)"},    {"C000048", "FRETE_VALOR", "DOUBLE PRECISION"},
    {"C000048", "FRETE_OBS", "VARCHAR(100)"},   {"C000048", "FRETE_LANCAR", "INTEGER"},
};
struct Largura {
    const char* tabela;
    const char* coluna;
    int caracteres;
};
// the slips' payment form holds any payment form's name (c000014.FORMAPGTO), once 20 characters wide
const Largura kFormaBoleto{"C000001", "BOLETO_FORMAPGTO", 25};
const Largura kLarguras[] = {
    // a quote item copies the product's name, 120 wide; once 60
    {"C000057", "PRODUTO", 120},
    // a movement names the batch it left from, 30 wide as the batch stock's codes; once 10
    {"C000032", "LOTE_FABRICACAO", 30},
};

// compared as text, as the installed base has always been: "10.0" < "7.3.9.5"
bool versaoAntiga(const QString& versao) { return versao.compare(QLatin1String("7.3.9.5")) <= 0; }

QString chaveColuna(const char* tabela, const char* coluna) {
    return QStringLiteral("%1.%2").arg(QLatin1String(tabela), QString::fromLatin1(coluna).toUpper());
}

QSet<QString> tabelasConferidas(bool antiga) {
    QSet<QString> tabelas{QLatin1String(kFormaBoleto.tabela)};
    for (const Campo& c : kSempre)
        tabelas.insert(QLatin1String(c.tabela));
    for (const Campo& c : kVenda)
        tabelas.insert(QLatin1String(c.tabela));
    for (const Largura& l : kLarguras)
        tabelas.insert(QLatin1String(l.tabela));
    if (antiga)
        for (const Campo& c : kCampos)
            tabelas.insert(QLatin1String(c.tabela));
    return tabelas;
}

}  // namespace

QStringList AtualizarEstrutura(db::Conexao& conexao, const QString& versao) {
    const bool antiga = versaoAntiga(versao);

    const std::optional<QHash<QString, int>> colunas = colunasDe(conexao, tabelasConferidas(antiga));
    const auto chave = chaveColuna;

    QStringList adicionados;
    auto garantir = [&](const Campo& c) {
        if (colunas && colunas->contains(chave(c.tabela, c.coluna)))
            return;
        if (GarantirCampo(conexao, QString::fromLatin1(c.tabela), QString::fromLatin1(c.coluna),
                          QString::fromLatin1(c.tipo)))
            adicionados << chave(c.tabela, c.coluna);
    };
    auto alargar = [&](const Largura& l) {
        // a column missing or not text is left alone, as GarantirLargura does
        if (colunas && colunas->value(chave(l.tabela, l.coluna)) == 0)
            return;
        if (colunas && colunas->value(chave(l.tabela, l.coluna)) >= l.caracteres)
            return;
        if (GarantirLargura(conexao, QString::fromLatin1(l.tabela), QString::fromLatin1(l.coluna), l.caracteres))
            adicionados << chave(l.tabela, l.coluna);
    };
    for (const Campo& c : kSempre)
        garantir(c);
    alargar(kFormaBoleto);
    for (const Campo& c : kVenda)
        garantir(c);
    for (const Largura& l : kLarguras)
        alargar(l);
    if (!antiga)
        return adicionados;
    for (const Campo& c : kCampos)
        garantir(c);
    return adicionados;
}

namespace {

// The same statement as schema/principal/260_estrutura_conferida.sql, for a
// live database made before it.
const char* const kTabelaConferida =
    "CREATE TABLE ESTRUTURA_CONFERIDA (ID SMALLINT NOT NULL, IMPRESSAO VARCHAR(40), "
    "CONSTRAINT PK_ESTRUTURA_CONFERIDA PRIMARY KEY (ID))";

// What the checks look for, in one text: a program whose lists differ in
// anything gives another.
QString impressaoDaConferencia(bool antiga) {
    QCryptographicHash h(QCryptographicHash::Sha1);
    auto linha = [&h](const QString& t) { h.addData((t + QLatin1Char('\n')).toUtf8()); };
    linha(antiga ? QStringLiteral("antiga") : QStringLiteral("atual"));
    auto campos = [&](const auto& lista) {
        for (const Campo& c : lista)
            linha(chaveColuna(c.tabela, c.coluna) + QLatin1Char(' ') + QLatin1String(c.tipo));
    };
    campos(kSempre);
    campos(kVenda);
    if (antiga)
        campos(kCampos);
    linha(chaveColuna(kFormaBoleto.tabela, kFormaBoleto.coluna) + QString::number(kFormaBoleto.caracteres));
    for (const Largura& l : kLarguras)
        linha(chaveColuna(l.tabela, l.coluna) + QString::number(l.caracteres));
    for (const Indice& i : kIndices)
        linha(QLatin1String(i.ddl));
    linha(QStringLiteral("CSOSN principal/200_fiscal.sql"));
    return QString::fromLatin1(h.result().toHex());
}

// True when none of the checks has anything left to do.
bool conferenciaCompleta(db::Conexao& conexao, bool antiga) {
    const std::optional<QHash<QString, int>> colunas = colunasDe(conexao, tabelasConferidas(antiga));
    if (!colunas)
        return false;
    auto faltam = [&](const auto& lista) {
        for (const Campo& c : lista)
            if (!colunas->contains(chaveColuna(c.tabela, c.coluna)))
                return true;
        return false;
    };
    if (faltam(kSempre) || faltam(kVenda) || (antiga && faltam(kCampos)))
        return false;
    auto estreita = [&](const Largura& l) {
        // a column missing or not text is left alone by the widening too
        const int n = colunas->value(chaveColuna(l.tabela, l.coluna));
        return n > 0 && n < l.caracteres;
    };
    if (estreita(kFormaBoleto) || std::any_of(std::begin(kLarguras), std::end(kLarguras), estreita))
        return false;
    QSet<QString> indices;
    {
        db::Consulta q(conexao, QStringLiteral("select trim(rdb$index_name) from rdb$indices "
                                               "union all select trim(rdb$constraint_name) from rdb$relation_constraints"));
        while (q.proxima())
            indices.insert(q.valor(0).toString());
    }
    for (const Indice& i : kIndices)
        if (!indices.contains(QLatin1String(i.nome)))
            return false;
    db::Consulta q(conexao, QStringLiteral("select first 1 CODIGO from CSOSN"));
    return q.proxima();
}

}  // namespace

bool ConferirEstrutura(db::Conexao& conexao, const QString& versao, QStringList* avisos) {
    const bool antiga = versaoAntiga(versao);
    const QString impressao = impressaoDaConferencia(antiga);
    bool temTabela = true;
    try {
        db::Consulta q(conexao, QStringLiteral("select IMPRESSAO from ESTRUTURA_CONFERIDA where ID = 1"));
        if (q.proxima() && q.texto(QStringLiteral("IMPRESSAO")) == impressao)
            return false;
    } catch (const db::Erro&) {
        temTabela = false;  // a database made before the fingerprint was kept
    }
    AtualizarEstrutura(conexao, versao);
    GarantirIndices(conexao, avisos);
    GarantirCsosn(conexao);
    try {
        // kept only once nothing is left for a later start to do
        if (!conferenciaCompleta(conexao, antiga))
            return true;
        if (!temTabela) {
            db::Transacao t(conexao);
            db::Consulta(t, QString::fromLatin1(kTabelaConferida)).executar();
            t.confirmar();
        }
        db::Transacao t(conexao);
        db::Consulta gravar(t, QStringLiteral("update or insert into ESTRUTURA_CONFERIDA (ID, IMPRESSAO) "
                                              "values (1, :IMPRESSAO) matching (ID)"));
        gravar.param(QStringLiteral("IMPRESSAO"), impressao);
        gravar.executar();
        t.confirmar();
    } catch (const db::Erro&) {
        // the checks run again at the next start
    }
    return true;
}

bool GarantirCsosn(db::Conexao& conexao) {
    try {
        {
            db::Consulta q(conexao, QStringLiteral("select first 1 CODIGO from CSOSN"));
            if (q.proxima())
                return false;
        }
        QFile f(pastaEsquema() + QStringLiteral("/principal/200_fiscal.sql"));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        db::Transacao t(conexao);
        for (const QString& comando : db::dividirScript(QString::fromUtf8(f.readAll())))
            db::Consulta(t, comando).executar();
        t.confirmar();
        return true;
    } catch (const db::Erro&) {
        return false;
    }
}

}  // namespace core

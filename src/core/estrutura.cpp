#include "core/estrutura.h"

#include "core/instalacao.h"
#include "db/banco.h"
#include "db/conexao.h"

#include <QFile>

#include <QSet>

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
};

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
    // the output-invoice list's date range
    {"IX_C000061_DATA", "CREATE INDEX IX_C000061_DATA ON c000061 (DATA)"},
};

}  // namespace

QStringList GarantirIndices(db::Conexao& conexao) {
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

QStringList AtualizarEstrutura(db::Conexao& conexao, const QString& versao) {
    QStringList adicionados;
    auto garantir = [&](const Campo& c) {
        if (GarantirCampo(conexao, QString::fromLatin1(c.tabela), QString::fromLatin1(c.coluna),
                          QString::fromLatin1(c.tipo)))
            adicionados << QStringLiteral("%1.%2").arg(QLatin1String(c.tabela), QString::fromLatin1(c.coluna).toUpper());
    };
    garantir({"C000001", "VERSAOBD", "VARCHAR(20)"});
    // the NF-e certificate's serial, which databases made by this program's first versions lack
    garantir({"C000001", "NFE_CERTIFICADO", "VARCHAR(60)"});
    // the letters of the cost code printed on product labels
    garantir({"C000001", "ETIQUETA_CODIGO_CUSTO", "VARCHAR(10)"});
    // the slips' payment form holds any payment form's name (c000014.FORMAPGTO), once 20 characters wide
    if (GarantirLargura(conexao, QStringLiteral("C000001"), QStringLiteral("BOLETO_FORMAPGTO"), 25))
        adicionados << QStringLiteral("C000001.BOLETO_FORMAPGTO");
    // the sale columns the quote routes and the freight write
    for (const Campo& c : {Campo{"C000048", "NRVENDA", "VARCHAR(10)"}, Campo{"C000048", "HORA", "VARCHAR(20)"},
                           Campo{"C000048", "CLIENTE", "VARCHAR(80)"}, Campo{"C000048", "CODTRANSPORTADOR", "VARCHAR(6)"},
                           Campo{"C000048", "CODVEICULO", "VARCHAR(6)"},
                           Campo{"C000048", "FRETE_VALOR", "DOUBLE PRECISION"},
                           Campo{"C000048", "FRETE_OBS", "VARCHAR(100)"}, Campo{"C000048", "FRETE_LANCAR", "INTEGER"}})
        garantir(c);
    // a quote item copies the product's name, 120 wide; once 60
    if (GarantirLargura(conexao, QStringLiteral("C000057"), QStringLiteral("PRODUTO"), 120))
        adicionados << QStringLiteral("C000057.PRODUTO");
    // a movement names the batch it left from, 30 wide as the batch stock's codes; once 10
    if (GarantirLargura(conexao, QStringLiteral("C000032"), QStringLiteral("LOTE_FABRICACAO"), 30))
        adicionados << QStringLiteral("C000032.LOTE_FABRICACAO");
    // compared as text, as the installed base has always been: "10.0" < "7.3.9.5"
    if (versao.compare(QLatin1String("7.3.9.5")) > 0)
        return adicionados;
    for (const Campo& c : kCampos)
        garantir(c);
    return adicionados;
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

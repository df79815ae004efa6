// "PARTE" searches through the kept pieces of the names give what the walk
// over every name gave, and the pieces follow every change of a name.
#include "core/busca_parte.h"
#include "core/localizar.h"
#include "core/texto.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

using core::OrigemPedaco;
using core::Referencia;

core::DefinicaoBusca busca(const char* tabela, const char* coluna) {
    core::DefinicaoBusca d;
    d.lista = {QString::fromLatin1(tabela),
               {{QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), {}},
                {QString::fromLatin1(coluna), QString::fromLatin1(coluna), {}}}};
    d.opcoes = {{QString::fromLatin1(coluna), QString::fromLatin1(coluna)}};
    d.referencia = Referencia::Parte;
    return d;
}

struct Linha {
    QString codigo;
    QString nome;
};

// Every row, read to the last block.
std::vector<Linha> linhas(db::ModeloTabela& m, const QString& coluna) {
    while (m.canFetchMore())
        m.fetchMore();
    std::vector<Linha> r;
    for (int i = 0; i < m.rowCount(); ++i)
        r.push_back({m.valor(i, QStringLiteral("CODIGO")).toString(), m.valor(i, coluna).toString()});
    return r;
}

class BuscaParte : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};

    void SetUp() override { conexao.abrir(banco.parametros()); }

    // Prepared once for the fixture's thousands of rows; a statement
    // prepared before the pieces' triggers exist would not run them.
    bool preparadas = false;
    void inserirCliente(const QString& codigo, const QString& nome) {
        const QString sql = QStringLiteral("insert into c000007 (CODIGO, NOME) values (:c, :n)");
        std::optional<db::Consulta> avulsa;
        db::Consulta& q = preparadas ? conexao.preparada(sql) : avulsa.emplace(conexao, sql);
        q.param(QStringLiteral("c"), codigo).param(QStringLiteral("n"), nome).executar();
    }
    void inserirProduto(const QString& codigo, const QString& nome, const QString& referencia = {}) {
        const QString sql = QStringLiteral("insert into c000025 (CODIGO, PRODUTO, REFERENCIA) values (:c, :n, :r)");
        std::optional<db::Consulta> avulsa;
        db::Consulta& q = preparadas ? conexao.preparada(sql) : avulsa.emplace(conexao, sql);
        q.param(QStringLiteral("c"), codigo).param(QStringLiteral("n"), nome);
        q.param(QStringLiteral("r"), referencia.isEmpty() ? QVariant() : QVariant(referencia)).executar();
    }

    // A few thousand names from first names, surnames and words with and
    // without accents, in upper and mixed case, some with numbers, and a few
    // rare ones.
    void povoar() {
        preparadas = true;
        const QStringList primeiros = QString::fromUtf8(
            "JOSÉ,JOÃO,MARIA,CONCEIÇÃO,ANDRÉ,Antônio,LÚCIA,FRANCISCO,Inês,PEDRO,ANA,MÁRCIO,JOSE,JOAO,Conceicao,"
            "RAÍSSA,GERALDO,ÂNGELA,BRUNO,Zélia").split(QLatin1Char(','));
        const QStringList sobrenomes = QString::fromUtf8(
            "DA SILVA,ARAÚJO,GONÇALVES,SANTOS,Oliveira,CONCEIÇÃO,FERNANDES,LIMA,D'ÁVILA,SOUZA,ARAUJO,Gonçalves "
            "Filho,PEÇANHA,100% PURO,O_NEIL,ALMEIDA").split(QLatin1Char(','));
        int n = 0;
        for (int k = 0; k < 8; ++k)
            for (const QString& p : primeiros)
                for (const QString& s : sobrenomes) {
                    ++n;
                    const QString codigo = QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
                    QString nome = p + QLatin1Char(' ') + s;
                    if (k % 2 == 1)
                        nome += QStringLiteral(" %1").arg(n * 37 % 1000);
                    if (k == 3)
                        nome = nome.toLower();
                    inserirCliente(codigo, nome);
                    inserirProduto(codigo, QStringLiteral("FEIJÃO ") + nome);
                }
        const char* raros[] = {"XAVIER QUÉZIA ZULMIRA", "WÁGNER YURI KLEBER", "ÇA", "Ü"};
        for (const char* r : raros) {
            ++n;
            const QString codigo = QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
            inserirCliente(codigo, QString::fromUtf8(r));
            inserirProduto(codigo, QString::fromUtf8(r));
        }
        conexao.confirmar();
    }

    // The rows the search shows, and the rows the walk over every name gives.
    std::pair<std::vector<Linha>, std::vector<Linha>> buscar(const core::DefinicaoBusca& def, const QString& coluna,
                                                             const QString& texto) {
        db::ModeloTabela m;
        core::pesquisar(conexao, def, coluna, Referencia::Parte, texto, m);
        db::ModeloTabela ref;
        auto q = std::make_unique<db::Consulta>(conexao, core::instrucaoPesquisa(def, coluna, Referencia::Parte));
        q->param(QStringLiteral("texto"), core::textoPesquisa(def, coluna, texto));
        ref.carregarAosPoucos(std::move(q));
        return {linhas(m, coluna), linhas(ref, coluna)};
    }

    // Same rows, in the same order of names; rows whose names tie may come in
    // either order.
    void conferir(const core::DefinicaoBusca& def, const QString& coluna, const QString& texto) {
        auto [achadas, referencia] = buscar(def, coluna, texto);
        ASSERT_EQ(achadas.size(), referencia.size()) << texto.toStdString();
        QStringList a, r, codA, codR;
        for (size_t i = 0; i < achadas.size(); ++i) {
            a << core::semAcentos(core::maiusculas(achadas[i].nome));
            r << core::semAcentos(core::maiusculas(referencia[i].nome));
            codA << achadas[i].codigo;
            codR << referencia[i].codigo;
        }
        EXPECT_EQ(a, r) << texto.toStdString();
        codA.sort();
        codR.sort();
        EXPECT_EQ(codA, codR) << texto.toStdString();
    }

    // The walk started where the kept limits say the first name holding the
    // text may be gives every row the whole walk gives.
    void conferirInicio(const core::DefinicaoBusca& def, const QString& coluna, OrigemPedaco origem,
                        const QString& texto) {
        const QString t = core::textoPesquisa(def, coluna, texto);
        const QString limite = core::inicioDaParte(conexao, origem, core::pedacosDoTexto(t));
        auto ler = [&](const QString& restricao) {
            db::ModeloTabela m;
            auto q = std::make_unique<db::Consulta>(conexao,
                                                    core::instrucaoPesquisa(def, coluna, Referencia::Parte, restricao));
            q->param(QStringLiteral("texto"), t);
            if (!restricao.isEmpty())
                q->param(QStringLiteral("limite"), limite);
            m.carregarAosPoucos(std::move(q));
            QStringList r;
            for (const Linha& l : linhas(m, coluna))
                r << l.codigo;
            return r;
        };
        const QStringList todas = ler({});
        if (core::pedacosDoTexto(t).front().toUcs4().size() == 3 && !todas.isEmpty()) {
            EXPECT_FALSE(limite.isEmpty()) << texto.toStdString();
        }
        if (!limite.isEmpty()) {
            EXPECT_EQ(ler(QStringLiteral(" and %1.%2 collate UNICODE_CI_AI >= :limite").arg(def.lista.tabela, coluna)),
                      todas)
                << texto.toStdString();
        }
    }

    bool pelosPedacos(OrigemPedaco origem, const QString& texto) {
        return core::juncaoParte(conexao, origem, texto, QStringLiteral("CODIGO")).has_value();
    }

    // Taken by the stretches of the names holding the text.
    bool peloTrecho(OrigemPedaco origem, const QString& texto) {
        const auto j = core::juncaoParte(conexao, origem, texto, QStringLiteral("CODIGO"));
        return j && j->juncao.contains(QStringLiteral("BUSCA_TRECHO"));
    }

    // Taken by the start of a word rather than by a three-character piece.
    bool pelaPalavra(OrigemPedaco origem, const QString& texto) {
        const auto j = core::juncaoParte(conexao, origem, texto, QStringLiteral("CODIGO"));
        return j && j->juncao.contains(QStringLiteral("BUSCA_PALAVRA"));
    }

    QStringList codigosDe(const core::DefinicaoBusca& def, const QString& coluna, const QString& texto) {
        db::ModeloTabela m;
        core::pesquisar(conexao, def, coluna, Referencia::Parte, texto, m);
        QStringList r;
        for (const Linha& l : linhas(m, coluna))
            r << l.codigo;
        r.sort();
        return r;
    }

    int contarEm(const char* tabela, int origem, const QString& codigo) {
        db::Consulta q(conexao, QStringLiteral("select count(*) as N from %1 where ORIGEM = :o and CODIGO = :c")
                                    .arg(QLatin1String(tabela)));
        q.param(QStringLiteral("o"), origem).param(QStringLiteral("c"), codigo);
        q.proxima();
        return static_cast<int>(q.inteiro(QStringLiteral("N")));
    }
    int pedacos(int origem, const QString& codigo) { return contarEm("BUSCA_PEDACO", origem, codigo); }
    int palavras(int origem, const QString& codigo) { return contarEm("BUSCA_PALAVRA", origem, codigo); }
    int trechos(int origem, const QString& codigo) { return contarEm("BUSCA_TRECHO", origem, codigo); }
};

TEST(PedacosDoTexto, TresCaracteresDeCadaVezUmaVezCadaEOTextoCurtoInteiro) {
    EXPECT_EQ(core::pedacosDoTexto(QStringLiteral("SILVA")),
              (QStringList{QStringLiteral("SIL"), QStringLiteral("ILV"), QStringLiteral("LVA")}));
    // "ÃOA" is "AOA" for the engine's comparison: looked up once
    EXPECT_EQ(core::pedacosDoTexto(QString::fromUtf8("AOAÃOA")).size(), 3);
    EXPECT_EQ(core::pedacosDoTexto(QStringLiteral("AB")), QStringList{QStringLiteral("AB")});
    EXPECT_TRUE(core::pedacosDoTexto(QString()).isEmpty());
    // a character outside the basic plane is one character, as the engine counts
    EXPECT_EQ(core::pedacosDoTexto(QString::fromUtf8("A\U0001F600B")).size(), 1);
}

TEST(InicioDePalavra, OQueSegueOPrimeiroBrancoAteDezesseisCaracteres) {
    const struct {
        const char* texto;
        const char* inicio;
    } casos[] = {
        {"ANA SOUZA 99", "SOUZA 99"},
        {" SOUZA", "SOUZA"},
        {"ANA ", ""},
        {"ANA  SOUZA", ""},  // a second blank: no word starts right after the first
        {"SOUZA", ""},
        {"", ""},
        {"A CONCEIÇÃO DE JESUS", "CONCEIÇÃO DE JES"},
        {"X 😀😀", "😀😀"},  // characters as the engine counts them
    };
    for (const auto& c : casos)
        EXPECT_EQ(core::inicioDePalavra(QString::fromUtf8(c.texto)), QString::fromUtf8(c.inicio)) << c.texto;
}

TEST_F(BuscaParte, DaAsMesmasLinhasQueAVarreduraDeTodosOsNomes) {
    povoar();
    const core::DefinicaoBusca clientes = busca("c000007", "NOME");
    const core::DefinicaoBusca produtos = busca("c000025", "PRODUTO");
    const char* textos[] = {"SILVA",  "silva",   "joao",  "JOÃO",  "ção",     "CAO",  "Z",     "ZU",    "QX",
                            "XYZW",   "A",       "DA S",  "ÚJO",   "0",       "12",   "123",   "%",     "_",
                            "O'B",    "D'A",     "QUÉZIA", "quezia", "ZULMIRA", "ÇA",  "U",     "Ü",     "ES F",
                            "a ",     " ",       "LHO 9", "ÉLIA G", "Feijao",  "FEIJAO ZE", "CONCEICAO CONCEIÇÃO",
                            // words each common, rare together (some by the start of a word)
                            "ANA SOUZA 1", "ana souza 1", "SILVA 12", "SÉ DA SILVA 3", "joao  da", "O ARAUJO",
                            "ELA D'Á", "ES FILHO 5", "PEDRO 100% P", "A SILVA", "JOSÉ DA SILVA 777"};
    for (const char* t : textos) {
        const QString texto = QString::fromUtf8(t);
        conferir(clientes, QStringLiteral("NOME"), texto);
        conferir(produtos, QStringLiteral("PRODUTO"), texto);
        conferirInicio(clientes, QStringLiteral("NOME"), OrigemPedaco::NomeCliente, texto);
        conferirInicio(produtos, QStringLiteral("PRODUTO"), OrigemPedaco::NomeProduto, texto);
    }
    // a text up to sixteen characters is read by the stretches of the names,
    // a longer one by the other pieces
    for (const char* t : {"QUÉZIA", "XYZW", "QX", "LHO 9", "ZU", "ANA SOUZA 1", "SÉ DA SILVA 3", "12", "FEIJAO"})
        EXPECT_TRUE(peloTrecho(OrigemPedaco::NomeProduto, QString::fromUtf8(t))) << t;
    EXPECT_FALSE(peloTrecho(OrigemPedaco::NomeCliente, QStringLiteral("JOSE DA SILVA 777 ")));

    // without the stretches (not yet whole) the three-character pieces and
    // the starts of words give the same rows
    conexao.executar(QStringLiteral("delete from BUSCA_TRECHO where ORIGEM = 0"));
    conexao.confirmar();
    for (const char* t : textos) {
        conferir(clientes, QStringLiteral("NOME"), QString::fromUtf8(t));
        conferir(produtos, QStringLiteral("PRODUTO"), QString::fromUtf8(t));
    }
    // the start is past the names that cannot hold the text
    EXPECT_EQ(core::maiusculas(core::inicioDaParte(conexao, OrigemPedaco::NomeCliente,
                                                   core::pedacosDoTexto(QStringLiteral("ZULMIRA")))),
              QString::fromUtf8("XAVIER QUÉZIA ZULMIRA"));
    // the pieces were taken, the rarest for rare and absent texts, the
    // likeliest rare one past the first bound for a text every product holds
    // (the walk is compared where the pieces are not whole, below)
    for (const char* t : {"QUÉZIA", "XYZW", "QX", "LHO 9", "ZU", "FEIJAO"})
        EXPECT_TRUE(pelosPedacos(OrigemPedaco::NomeProduto, QString::fromUtf8(t))) << t;
    for (const char* t : {"ANA SOUZA 1", "SÉ DA SILVA 3"})
        EXPECT_TRUE(pelaPalavra(OrigemPedaco::NomeCliente, QString::fromUtf8(t))) << t;
}

TEST_F(BuscaParte, OsPedacosSeguemAInclusaoAAlteracaoEAExclusaoDosNomes) {
    const core::DefinicaoBusca clientes = busca("c000007", "NOME");
    const core::DefinicaoBusca produtos = busca("c000025", "PRODUTO");
    const QString nome = QStringLiteral("NOME");
    const QString produto = QStringLiteral("PRODUTO");
    inserirCliente(QStringLiteral("000001"), QString::fromUtf8("Zélia Qwerty"));
    inserirProduto(QStringLiteral("000001"), QString::fromUtf8("FEIJÃO CARIOCA 1KG"), QStringLiteral("REF-77X"));
    conexao.confirmar();
    EXPECT_EQ(codigosDe(clientes, nome, QStringLiteral("ZELIA Q")), QStringList{QStringLiteral("000001")});
    EXPECT_EQ(codigosDe(produtos, produto, QStringLiteral("feijao")), QStringList{QStringLiteral("000001")});
    // the starts of the words: two of the client's, three of the product's, one of the reference
    EXPECT_EQ(palavras(1, QStringLiteral("000001")), 2);
    EXPECT_EQ(palavras(2, QStringLiteral("000001")), 3);
    EXPECT_EQ(palavras(3, QStringLiteral("000001")), 1);
    // the stretches: one from every character but the blanks
    EXPECT_EQ(trechos(1, QStringLiteral("000001")), 11);
    EXPECT_EQ(trechos(2, QStringLiteral("000001")), 16);
    EXPECT_EQ(trechos(3, QStringLiteral("000001")), 7);
    EXPECT_EQ(codigosDe(produtos, produto, QStringLiteral("O CARIOCA 1")), QStringList{QStringLiteral("000001")});
    EXPECT_TRUE(pelosPedacos(OrigemPedaco::ReferenciaProduto, QStringLiteral("77X")));
    EXPECT_EQ(core::juncaoParte(conexao, OrigemPedaco::ReferenciaProduto, QStringLiteral("77X"), QStringLiteral("CODIGO"))
                  ->parametros.value(QStringLiteral("pedaco_busca")),
              QStringLiteral("77X"));

    // a new name: the old pieces go
    conexao.executar(QStringLiteral("update c000007 set NOME = 'ZELIA ASDF' where CODIGO = '000001'"));
    conexao.executar(QStringLiteral("update c000025 set PRODUTO = 'ARROZ' where CODIGO = '000001'"));
    conexao.confirmar();
    EXPECT_TRUE(codigosDe(clientes, nome, QStringLiteral("QWER")).isEmpty());
    EXPECT_EQ(codigosDe(clientes, nome, QStringLiteral("ASD")), QStringList{QStringLiteral("000001")});
    EXPECT_TRUE(codigosDe(produtos, produto, QStringLiteral("FEIJ")).isEmpty());
    EXPECT_EQ(codigosDe(produtos, produto, QStringLiteral("RRO")), QStringList{QStringLiteral("000001")});
    EXPECT_TRUE(codigosDe(produtos, produto, QStringLiteral("O CARIOCA 1")).isEmpty());
    EXPECT_EQ(palavras(2, QStringLiteral("000001")), 1);
    EXPECT_EQ(trechos(2, QStringLiteral("000001")), 5);
    EXPECT_EQ(codigosDe(clientes, nome, QStringLiteral("A ASDF")), QStringList{QStringLiteral("000001")});
    // the limits follow names added or renamed below every earlier one; a
    // name deleted or renamed leaves them lower than needed, never higher
    inserirCliente(QStringLiteral("000005"), QStringLiteral("MARCOS ASDF"));
    conexao.confirmar();
    conferirInicio(clientes, nome, OrigemPedaco::NomeCliente, QStringLiteral("ASDF"));
    conexao.executar(QStringLiteral("update c000007 set NOME = 'BETO ASDF' where CODIGO = '000005'"));
    conexao.executar(QStringLiteral("update c000025 set PRODUTO = 'AARROZ' where CODIGO = '000001'"));
    conexao.confirmar();
    for (const char* t : {"ASDF", "SDF", "ELIA"})
        conferirInicio(clientes, nome, OrigemPedaco::NomeCliente, QString::fromLatin1(t));
    conferirInicio(produtos, produto, OrigemPedaco::NomeProduto, QStringLiteral("ARROZ"));
    conexao.executar(QStringLiteral("delete from c000007 where CODIGO = '000005'"));
    conexao.confirmar();
    conferirInicio(clientes, nome, OrigemPedaco::NomeCliente, QStringLiteral("ASDF"));
    EXPECT_EQ(codigosDe(clientes, nome, QStringLiteral("ASDF")), QStringList{QStringLiteral("000001")});

    // a change of another column leaves them
    conexao.executar(QStringLiteral("update c000007 set CIDADE = 'SANTOS' where CODIGO = '000001'"));
    conexao.confirmar();
    EXPECT_EQ(codigosDe(clientes, nome, QStringLiteral("ASD")), QStringList{QStringLiteral("000001")});

    // a new code: the pieces move with it, the reference's too
    conexao.executar(QStringLiteral("update c000007 set CODIGO = '000009' where CODIGO = '000001'"));
    conexao.executar(QStringLiteral("update c000025 set CODIGO = '000009' where CODIGO = '000001'"));
    conexao.confirmar();
    EXPECT_EQ(codigosDe(clientes, nome, QStringLiteral("ASD")), QStringList{QStringLiteral("000009")});
    EXPECT_EQ(codigosDe(produtos, produto, QStringLiteral("RRO")), QStringList{QStringLiteral("000009")});
    EXPECT_EQ(pedacos(1, QStringLiteral("000001")) + pedacos(2, QStringLiteral("000001")) +
                  pedacos(3, QStringLiteral("000001")),
              0);
    EXPECT_GT(pedacos(3, QStringLiteral("000009")), 0);
    EXPECT_EQ(palavras(1, QStringLiteral("000001")) + palavras(2, QStringLiteral("000001")) +
                  palavras(3, QStringLiteral("000001")),
              0);
    EXPECT_EQ(palavras(1, QStringLiteral("000009")) + palavras(2, QStringLiteral("000009")) +
                  palavras(3, QStringLiteral("000009")),
              4);
    EXPECT_EQ(trechos(1, QStringLiteral("000001")) + trechos(2, QStringLiteral("000001")) +
                  trechos(3, QStringLiteral("000001")),
              0);
    EXPECT_EQ(trechos(1, QStringLiteral("000009")) + trechos(2, QStringLiteral("000009")) +
                  trechos(3, QStringLiteral("000009")),
              9 + 6 + 7);

    // a name emptied, then the rows deleted: nothing is left behind
    conexao.executar(QStringLiteral("update c000025 set REFERENCIA = null where CODIGO = '000009'"));
    conexao.confirmar();
    EXPECT_EQ(pedacos(3, QStringLiteral("000009")) + palavras(3, QStringLiteral("000009")), 0);
    conexao.executar(QStringLiteral("delete from c000007 where CODIGO = '000009'"));
    conexao.executar(QStringLiteral("delete from c000100 where CODPRODUTO = '000009'"));
    conexao.executar(QStringLiteral("delete from c000025 where CODIGO = '000009'"));
    conexao.confirmar();
    EXPECT_TRUE(codigosDe(clientes, nome, QStringLiteral("ASD")).isEmpty());
    EXPECT_EQ(pedacos(1, QStringLiteral("000009")) + pedacos(2, QStringLiteral("000009")), 0);
    EXPECT_EQ(palavras(1, QStringLiteral("000009")) + palavras(2, QStringLiteral("000009")), 0);
    EXPECT_EQ(trechos(1, QStringLiteral("000009")) + trechos(2, QStringLiteral("000009")) +
                  trechos(3, QStringLiteral("000009")),
              0);

    // a name undone with its transaction leaves no pieces
    inserirCliente(QStringLiteral("000002"), QStringLiteral("DESFEITO"));
    conexao.desfazer();
    EXPECT_EQ(pedacos(1, QStringLiteral("000002")) + palavras(1, QStringLiteral("000002")) +
                  trechos(1, QStringLiteral("000002")),
              0);
}

// A database made before the pieces: the start makes them, with the pieces of
// the names already there; until then "PARTE" walks the names as before.
TEST_F(BuscaParte, UmBancoAntigoGanhaOsPedacosDosNomesQueJaTinha) {
    const core::DefinicaoBusca clientes = busca("c000007", "NOME");
    core::DescartarBuscaParte(conexao);
    inserirCliente(QStringLiteral("000001"), QString::fromUtf8("JOÃO DA SILVA"));
    inserirProduto(QStringLiteral("000001"), QString::fromUtf8("FEIJÃO CARIOCA 1KG"), QStringLiteral("REF-77X"));
    conexao.confirmar();
    EXPECT_FALSE(pelosPedacos(OrigemPedaco::NomeCliente, QStringLiteral("SILVA")));
    EXPECT_EQ(codigosDe(clientes, QStringLiteral("NOME"), QStringLiteral("joao da")), QStringList{QStringLiteral("000001")});
    conexao.confirmar();

    EXPECT_TRUE(core::GarantirBuscaParte(conexao));
    EXPECT_TRUE(pelosPedacos(OrigemPedaco::NomeCliente, QStringLiteral("SILVA")));
    EXPECT_TRUE(pelosPedacos(OrigemPedaco::NomeProduto, QStringLiteral("CARIOCA")));
    EXPECT_TRUE(pelosPedacos(OrigemPedaco::ReferenciaProduto, QStringLiteral("77X")));
    EXPECT_EQ(codigosDe(clientes, QStringLiteral("NOME"), QStringLiteral("joao da")), QStringList{QStringLiteral("000001")});
    EXPECT_EQ(palavras(1, QStringLiteral("000001")), 3);
    EXPECT_EQ(palavras(2, QStringLiteral("000001")), 3);
    EXPECT_EQ(trechos(1, QStringLiteral("000001")), 11);
    EXPECT_EQ(core::inicioDaParte(conexao, OrigemPedaco::NomeCliente, core::pedacosDoTexto(QStringLiteral("SILVA"))),
              QString::fromUtf8("JOÃO DA SILVA"));
    EXPECT_EQ(core::inicioDaParte(conexao, OrigemPedaco::ReferenciaProduto, core::pedacosDoTexto(QStringLiteral("77X"))),
              QStringLiteral("REF-77X"));
    conexao.confirmar();
    EXPECT_FALSE(core::GarantirBuscaParte(conexao));

    // the triggers keep them from then on
    inserirCliente(QStringLiteral("000002"), QStringLiteral("MARIA SOUZA"));
    conexao.confirmar();
    EXPECT_EQ(pedacos(1, QStringLiteral("000002")), 11);
    EXPECT_EQ(palavras(1, QStringLiteral("000002")), 2);

    // the starts of words not marked whole: the three-character pieces serve alone
    conexao.executar(QStringLiteral("delete from BUSCA_PALAVRA where ORIGEM = 0"));
    conexao.confirmar();
    EXPECT_TRUE(pelosPedacos(OrigemPedaco::NomeCliente, QStringLiteral("A SOUZA")));
    EXPECT_FALSE(pelaPalavra(OrigemPedaco::NomeCliente, QStringLiteral("A SOUZA")));
    EXPECT_EQ(codigosDe(clientes, QStringLiteral("NOME"), QStringLiteral("A SOUZA")), QStringList{QStringLiteral("000002")});
    conexao.confirmar();
    EXPECT_TRUE(core::GarantirBuscaParte(conexao));
    EXPECT_EQ(palavras(1, QStringLiteral("000002")), 2);
    conexao.confirmar();

    // neither the pieces nor the stretches marked whole: the walk serves
    conexao.executar(QStringLiteral("delete from BUSCA_PEDACO where ORIGEM = 0"));
    conexao.executar(QStringLiteral("delete from BUSCA_TRECHO where ORIGEM = 0"));
    conexao.confirmar();
    EXPECT_FALSE(pelosPedacos(OrigemPedaco::NomeCliente, QStringLiteral("SILVA")));
    conexao.confirmar();  // at start no transaction holds the table
    EXPECT_TRUE(core::GarantirBuscaParte(conexao));
    EXPECT_TRUE(pelosPedacos(OrigemPedaco::NomeCliente, QStringLiteral("SILVA")));
    conexao.confirmar();

    // half made (a trigger lost): made again whole, no piece twice
    conexao.executar(QStringLiteral("DROP TRIGGER C000025_BUSCA_PEDACO"));
    conexao.executar(QStringLiteral("DROP TRIGGER C000025_BUSCA_PALAVRA"));
    conexao.executar(QStringLiteral("DROP TRIGGER C000025_BUSCA_LIMITE"));
    conexao.confirmar();
    EXPECT_TRUE(core::GarantirBuscaParte(conexao));
    EXPECT_EQ(pedacos(1, QStringLiteral("000002")), 11);
    EXPECT_EQ(palavras(1, QStringLiteral("000002")), 2);
    inserirProduto(QStringLiteral("000002"), QStringLiteral("ARROZ"));
    conexao.confirmar();
    EXPECT_EQ(pedacos(2, QStringLiteral("000002")), 5);
    EXPECT_EQ(palavras(2, QStringLiteral("000002")), 1);
    // each piece once, with its least name
    db::Consulta limites(conexao, QStringLiteral("select count(*) as N, count(distinct PEDACO) as D from BUSCA_LIMITE "
                                                 "where ORIGEM = 2"));
    limites.proxima();
    EXPECT_EQ(limites.inteiro(QStringLiteral("N")), limites.inteiro(QStringLiteral("D")));
    EXPECT_EQ(core::inicioDaParte(conexao, OrigemPedaco::NomeProduto, core::pedacosDoTexto(QStringLiteral("ARROZ"))),
              QStringLiteral("ARROZ"));
}

}  // namespace

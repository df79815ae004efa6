/*
 * Checks the single row of program settings in table C000001, the choice lists whose positions it
 * stores, the copies the main module keeps of it, and the FTP settings file. The database tests
 * share a fixture with a fresh database and an explicit connection, so their changes need
 * confirmar() to be committed. Column names, types and widths are compared with Firebird's own
 * catalog, which ties the code's field list to the real table. The FTP tests use a temporary
 * folder and a key file of their own, because passwords are written protected and can be read back
 * only with the same key.
 */
#include "core/config_ftp.h"
#include "core/configuracoes.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "core/segredo.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Short marks for the kind of a column, translated to Firebird's field type codes by the tipos
// table in CadaColunaExisteComSeuTipo.
enum Tipo { I, R, T, D, B };
struct ColunaEsperada {
    const char* nome;
    Tipo tipo;
    // Counted in characters. It is 0 for the other kinds, where the width is not checked.
    int largura;  // the least width of a text
};

// Every column of the settings row with its type; secrets may be wider.
const ColunaEsperada kColunas[] = {
    {"CASAS_DECIMAIS_QTDE", I, 0}, {"CASAS_DECIMAIS_VALOR", I, 0}, {"RAMO_ATIVIDADE", I, 0},
    {"CADASTRO_PRODUTO", T, 20}, {"VERIFICA_NOME_PRODUTO", I, 0}, {"VERIFICA_COD_BARRA", I, 0},
    {"USA_RENTABILIDADE", I, 0}, {"ETIQUETA_07", I, 0}, {"ETIQUETA_07_1", I, 0}, {"ETIQUETA_07_2", I, 0},
    {"INVENTARIO_AUTOMATICO", I, 0}, {"CLIENTE_PEDE_CPF", I, 0}, {"VENDA_TIPONOTA", I, 0},
    {"VENDA_QTDE_VIAS_NOTA", I, 0}, {"OS_TIPONOTA", I, 0}, {"OS_QTDE_VIAS_NOTA", I, 0}, {"ORCAMENTO_TIPONOTA", I, 0},
    {"ORCAMENTO_QTDE_VIAS_NOTA", I, 0}, {"VENDA_PORTA_IMPRESSORA", T, 100}, {"BOBINA_SUBIRPAPEL", I, 0},
    {"ESTOQUE_NEGATIVO", I, 0}, {"VENDA_CADASTRO_CHEQUE", I, 0}, {"VENDA_CADASTRO_CARTAO", I, 0},
    {"VENDA_FECHAMENTO_CAIXA", I, 0}, {"IMPRIME_DUPLICATA", I, 0}, {"VENDA_LIMITE_CLIENTE", I, 0},
    {"ALTERAR_UNITARIO", I, 0}, {"BAIXAR_ESTOQUE_NOTA_SAIDA", I, 0}, {"IND_MOSTRA_COMPOSICAO", I, 0},
    {"IMPRIMI_ORCAMENTO_AUTO", I, 0}, {"FIXA_FORMA_PGTO_CLIENTE", I, 0}, {"USA_CAIXA_PADRAO_USUARIO", I, 0},
    {"DESCONTO_PRODUTO", R, 0}, {"DESCONTO_TOTALNOTA", R, 0}, {"TIPO_DUPLICATA", T, 20}, {"CONTROLA_ENTREGA", I, 0},
    {"ENTREGA_IMPRESSAO", I, 0}, {"ENTREGA_VIAS", I, 0}, {"AVISO_CONTAS_PAGAR", I, 0}, {"AVISO_CHEQUE", I, 0},
    {"CONTASRECEBER_TAXAJUROS", R, 0}, {"CONTASRECEBER_MULTA", R, 0}, {"CONTASRECEBER_CARENCIA", I, 0},
    {"CONTASRECEBER_DESCONTO_PERMITIR", I, 0}, {"CONTASRECEBER_DESCONTO_PERCENT", R, 0},
    {"CONTASRECEBER_BLOQUEIO", I, 0}, {"BOLETO_FORMAPGTO", T, 25}, {"EXTRATO_TIPONOTA", I, 0},
    {"DESCONTO_AVISTA", R, 0}, {"RECIBO_TIPONOTA", I, 0}, {"NF_ITENS_PAGINA", I, 0}, {"NF_LINHA_TRANSPORTE", I, 0},
    {"NF_SALTO_PAGINA", I, 0}, {"NF_LINHA_SUBTOTAL", I, 0}, {"NF_IMPRESSORA", T, 100}, {"NF_GERAR_RECEBER", I, 0},
    {"NF_GERAR_DUPLICATA", I, 0}, {"NR_CONTROLE_ECF", T, 6}, {"IND_CFOP_VENDA_DENTRO", T, 6},
    {"CFOP_VENDA_DENTRO_DESC", T, 30}, {"IND_CFOP_VENDA_FORA", T, 6}, {"CFOP_VENDA_FORA_DESC", T, 30},
    {"IND_CFOP_DEVOLUCAO_DENTRO", T, 6}, {"CFOP_DEVOLUCAO_DENTRO_DESC", T, 30}, {"IND_CFOP_DEVOLUCAO_FORA", T, 6},
    {"CFOP_DEVOLUCAO_FORA_DESC", T, 30}, {"IND_CFOP_SERVICO_DENTRO", T, 6}, {"CFOP_SERVICO_DENTRO_DESC", T, 30},
    {"IND_CFOP_SERVICO_FORA", T, 6}, {"CFOP_SERVICO_FORA_DESC", T, 30}, {"IND_CLIE_ENTRADA", T, 6},
    {"IND_CLIE_ENTRADA_DESC", T, 30}, {"IND_CFOP_ENTRADA", T, 5}, {"IND_CFOP_ENTRADA_DESC", T, 30},
    {"IND_CLIE_SAIDA", T, 6}, {"IND_CLIE_SAIDA_DESC", T, 30}, {"IND_CFOP_SAIDA", T, 5},
    {"IND_CFOP_SAIDA_DESC", T, 30}, {"IND_CLIE_PERDA", T, 6}, {"IND_CLIE_PERDA_DESC", T, 30},
    {"IND_CFOP_PERDA", T, 5}, {"IND_CFOP_PERDA_DESC", T, 30}, {"NF_TIPO", I, 0}, {"TEXTO_PADRAO_VENDA", T, 200},
    {"TEXTO_PADRAO_DEVOLUCAO", T, 200}, {"TEXTO_PADRAO_GARANTIA", T, 200}, {"BALANCA_MODELO", T, 50},
    {"BALANCA_CAMINHO", T, 100}, {"BALANCA_PROGRAMA", T, 150}, {"BALANCAPDV_MODELO", T, 50},
    {"BALANCAPDV_PORTA", T, 10}, {"IMPRESSORACHEQUE_MODELO", T, 50}, {"IMPRESSORACHEQUE_PORTA", T, 10},
    {"IMPRESSORABARRAS_MODELO", T, 50}, {"PLANO_VENDA_AV", T, 30}, {"PLANO_DUPLICATA_NFE", T, 30},
    {"PLANO_VENDA_AP", T, 30}, {"PLANO_OS_AV", T, 30}, {"PLANO_OS_AP", T, 30}, {"PLANO_OUTRAS_ENTRADAS", T, 30},
    {"PLANO_RECEBTO_CREDIARIO", T, 30}, {"PLANO_OUTRAS_SAIDAS", T, 30}, {"VISUALIZA_MENSAGEM", I, 0},
    {"LOGO_COMERCIO", T, 100}, {"ORCAMENTO_PORTA_IMPRESSORA", T, 100}, {"OS_PORTA_IMPRESSORA", T, 100},
    {"CUPOM_IMPRIMIR_CODIGO", I, 0}, {"ECF_MODELO", T, 30}, {"ECF_PORTA", T, 50}, {"IMPRIME_CUPOM_VINCULADO", I, 0},
    {"IMPRIME_PRODUTOS_VINCULADOS", I, 0}, {"IMPRIME_COMPROVANTE_DEBITO", I, 0}, {"PLANO_PAGTO_FORN", T, 30},
    {"PAPEL_PAREDE", T, 150}, {"ULTNSU", T, 20}, {"ULTIMO_BACKUP", D, 0}, {"VERSAOBD", T, 20},
    {"VENDA_TIPO_IMPRESSORA", I, 0}, {"OS_TIPO_IMPRESSORA", I, 0}, {"ORCAMENTO_TIPO_IMPRESSORA", I, 0},
    {"ECF_TEF", I, 0}, {"ECF_TIPO", T, 20}, {"CLASSIFICACAO", T, 10}, {"NF_ITENS_TRANSPORTE", I, 0},
    {"TIPO_VENDA", T, 20}, {"VENDA_ALTERAR_PRECO", I, 0}, {"NF_LINHA_TOTAL", I, 0}, {"ECF_CAIXA", T, 3},
    {"ECF_SERIAL", T, 30}, {"FARMACIA_ENVIO", T, 60}, {"FARMACIA_RESPOSTA", T, 60},
    {"FARMACIA_ENVIO_RESPOSTA", T, 60}, {"FARMACIA_LOGIN", T, 20}, {"FARMACIA_SENHA", T, 20}, {"ULTIMA_CARGA", D, 0},
    {"CONCILIA_VENDA", I, 0}, {"CONDICIONAL", I, 0}, {"CONDICIONAL_PRAZO", I, 0}, {"VS_ATIVAR", I, 0},
    {"VS_DINHEIRO", I, 0}, {"VS_CHEQUEAV", I, 0}, {"VS_CHEQUEAP", I, 0}, {"VS_CARTRAOCRED", I, 0},
    {"VS_CARTAODEB", I, 0}, {"VS_CREDIARIO", I, 0}, {"VS_CLIENTE_VISTA", T, 6}, {"VS_CAIXA", I, 0},
    {"VS_RELATORIO", I, 0}, {"VS_VIAS", I, 0}, {"VS_VISUALIZAR", I, 0}, {"CONDICIONAL_MODELO", I, 0},
    {"CONTASRECEBER_VALORJUROS", R, 0}, {"CONTASRECEBER_JUROS_DINHEIRO", I, 0}, {"VAREJO_ATACADO", I, 0},
    {"SERIAL_REPETIDO", I, 0}, {"OCULTAR_CUSTO", I, 0}, {"OCULTAR_PRODUTO_INATIVO", I, 0},
    {"OCULTAR_CLIENTE_INATIVO", I, 0}, {"OBS_FARMA", I, 0}, {"OBS_FARMA_TEXTO", T, 45}, {"CUSTO_MAIOR_VENDA", I, 0},
    {"VENDER_ABAIXO_CUSTO", I, 0}, {"NF_CODIGOBARRA_NFE", I, 0}, {"NF_GRADE_NFE", I, 0}, {"NF_SERIAL_NFE", I, 0},
    {"NF_REFERENCIA_NFE", I, 0}, {"VALE_CAIXA", I, 0}, {"CONTAS_RECEBER_BLOQUEIO", I, 0}, {"VS_FRETE", I, 0},
    {"EMAIL_SERVIDOR_SMTP", T, 100}, {"EMAIL_PORTA", T, 10}, {"EMAIL_USUARIO", T, 100}, {"EMAIL_SENHA", T, 20},
    {"EMAIL_ASSUNTO", T, 100}, {"EMAIL_EXIGE_CONEXAO", I, 0}, {"EMAIL_MENSAGEM", B, 0}, {"INESTRA", I, 0},
    {"FARMACIA_INVENTARIO_FECHA", I, 0}, {"FARMACIA_ENVIO_NOVARTIS", T, 60}, {"FARMACIA_RESPOSTA_NOVARTIS", T, 60},
    {"FARMACIA_INVENTARIO_CONFIRMA", T, 1}, {"FARMACIA_INVENTARIO_DATA", D, 0}, {"CALCULA_ISENTAS_OUTRAS", I, 0},
    {"USA_PRODUTOR_RURAL", I, 0}, {"CHECA_SERIAL_NOTA_SAIDA", I, 0}, {"COR_COMERCIO", T, 10},
    {"COR_FARMACIA", T, 10}, {"COR_PECAS", T, 10}, {"COR_MERCADO", T, 10}, {"COR_POSTO", T, 10},
    {"LOGO_FARMACIA", T, 100}, {"LOGO_PECAS", T, 100}, {"LOGO_MERCADO", T, 100}, {"LOGO_POSTO", T, 100},
    {"TIPO_NF", I, 0}, {"COR_ESTOQUE_POSITIVO", T, 10}, {"COR_ESTOQUE_NEGATIVO", T, 10},
    {"COR_ESTOQUE_ZERADO", T, 10}, {"TIPO_PESQUISA", I, 0}, {"ECF_CONCOMITANTE", I, 0}, {"HAB_PREVENDA", I, 0},
    {"CODCLIENTEAV", T, 6}, {"CODCLIENTEMODELO", T, 6}, {"CODPRODUTOMODELO", T, 6}, {"CODFORNECEDORMODELO", T, 6},
    {"USA_CAIXA_DIARIO", I, 0}, {"CODIGO", T, 6},
};

class LinhaConfig : public ::testing::Test {
protected:
    // Declared before the connection, so that it is destroyed after it: members go in reverse
    // order, and the connection closes while its database still exists.
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    void SetUp() override { conexao.abrir(banco.parametros()); }
};

TEST_F(LinhaConfig, CadaColunaExisteComSeuTipo) {
    // Maps each column name to its type code and its width, filled from one query on the catalog.
    // The names are trimmed there because Firebird pads system names with spaces, and a padded key
    // would never match.
    QHash<QString, QPair<int, int>> tabela;
    db::Consulta q(conexao, QStringLiteral(
                                "select trim(rf.rdb$field_name) as NOME, f.rdb$field_type as TIPO, "
                                "f.rdb$character_length as LARGURA from rdb$relation_fields rf "
                                "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                                "where rf.rdb$relation_name = 'C000001'"));
    while (q.proxima())
        tabela.insert(q.texto(QStringLiteral("NOME")),
                      {int(q.inteiro(QStringLiteral("TIPO"))), int(q.inteiro(QStringLiteral("LARGURA")))});
    // Firebird's type codes: 8 is INTEGER, 27 DOUBLE PRECISION, 37 VARCHAR, 35 TIMESTAMP and 261
    // BLOB.
    const QHash<int, int> tipos = {{I, 8}, {R, 27}, {T, 37}, {D, 35}, {B, 261}};
    for (const ColunaEsperada& c : kColunas) {
        SCOPED_TRACE(c.nome);
        // Stops the test at a missing column, since value() would otherwise return zeros and
        // report a wrong type instead.
        ASSERT_TRUE(tabela.contains(QString::fromLatin1(c.nome)));
        const auto [tipo, largura] = tabela.value(QString::fromLatin1(c.nome));
        EXPECT_EQ(tipo, tipos.value(c.tipo));
        if (c.tipo == T) {
            // A minimum and not an exact width, because columns that hold protected text need more
            // room than the plain value.
            EXPECT_GE(largura, c.largura);
        }
    }
    // the screen edits columns of the row only, with the row's text widths
    for (const core::CampoConfig& c : core::camposTelaConfig()) {
        SCOPED_TRACE(c.coluna);
        ASSERT_TRUE(tabela.contains(QString::fromLatin1(c.coluna)));
        if (c.tipo == core::TipoConfig::Texto) {
            // Exact here, unlike the loop above: a field size greater than the column would let a
            // text through that the database refuses, and a smaller one would cut valid text.
            EXPECT_EQ(tabela.value(QString::fromLatin1(c.coluna)).second, c.tamanho);
        }
    }
}

// A new installation's sale print preselects a model that prints on any
// system: the roll receipt, not the fiscal printer's.
TEST_F(LinhaConfig, InstalacaoNovaImprimeAVendaNaBobina) {
    // The setting is a position in the list, counted from 0, so "03 - Bobina" is stored as 2.
    const int modelo = core::configInteiro(conexao, QStringLiteral("VENDA_TIPONOTA"));
    // The two lines of business have different lists, and the default has to mean the same model
    // in both. value() gives an empty text for a position outside the list, so a bad default fails
    // the comparison instead of crashing.
    for (const int ramo : {1, 4})
        EXPECT_EQ(core::listaVendaTipoNota(ramo).value(modelo), QStringLiteral("03 - Bobina")) << ramo;
}

TEST_F(LinhaConfig, GravarEscreveSoAsColunasDadas) {
    // Fills five columns that the test does not alter afterwards. They are read again at the end
    // to show that saving the settings left them as they were.
    db::Consulta(conexao, QStringLiteral("update c000001 set VS_CLIENTE_VISTA = '000123', ULTNSU = '000000000000042', "
                                         "EMAIL_MENSAGEM = 'corpo', PAPEL_PAREDE = 'C:\\validador.exe', "
                                         "ECF_MODELO = 'BEMATECH'"))
        .executar();
    conexao.confirmar();
    core::ValoresConfig v = core::lerValoresConfig(conexao);
    EXPECT_EQ(v.value(QStringLiteral("CADASTRO_PRODUTO")).toString(), QStringLiteral("NORMAL"));
    // A NULL column comes back as an invalid QVariant, which keeps it apart from an empty text.
    EXPECT_FALSE(v.value(QStringLiteral("PLANO_VENDA_AV")).isValid());
    v[QStringLiteral("CADASTRO_PRODUTO")] = QStringLiteral("PECAS");
    v[QStringLiteral("DESCONTO_PRODUTO")] = 12.5;
    // A negative position must be stored as it is, not turned into 0 or NULL.
    v[QStringLiteral("VENDA_TIPONOTA")] = -1;
    // An invalid value is the way to write NULL, the reverse of how NULL is read above.
    v[QStringLiteral("LOGO_COMERCIO")] = QVariant();
    // Fifty characters more than the column holds. The saved text is expected to be cut to 200
    // rather than make the whole update fail.
    v[QStringLiteral("TEXTO_PADRAO_VENDA")] = QString(250, QLatin1Char('x'));
    core::gravarValoresConfig(conexao, v);
    conexao.confirmar();

    db::Consulta q(conexao, QStringLiteral("select CADASTRO_PRODUTO, DESCONTO_PRODUTO, VENDA_TIPONOTA, LOGO_COMERCIO, "
                                           "TEXTO_PADRAO_VENDA, VS_CLIENTE_VISTA, ULTNSU, EMAIL_MENSAGEM, PAPEL_PAREDE, "
                                           "ECF_MODELO from c000001"));
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.texto(QStringLiteral("CADASTRO_PRODUTO")), QStringLiteral("PECAS"));
    EXPECT_DOUBLE_EQ(q.real(QStringLiteral("DESCONTO_PRODUTO")), 12.5);
    EXPECT_EQ(q.inteiro(QStringLiteral("VENDA_TIPONOTA")), -1);
    EXPECT_TRUE(q.ehNulo(QStringLiteral("LOGO_COMERCIO")));
    EXPECT_EQ(q.texto(QStringLiteral("TEXTO_PADRAO_VENDA")).size(), 200);
    // From here to ECF_MODELO come the values set at the start of the test, which must be
    // unchanged.
    EXPECT_EQ(q.texto(QStringLiteral("VS_CLIENTE_VISTA")), QStringLiteral("000123"));
    EXPECT_EQ(q.texto(QStringLiteral("ULTNSU")), QStringLiteral("000000000000042"));
    EXPECT_EQ(q.texto(QStringLiteral("EMAIL_MENSAGEM")), QStringLiteral("corpo"));
    EXPECT_EQ(q.texto(QStringLiteral("PAPEL_PAREDE")), QStringLiteral("C:\\validador.exe"));
    EXPECT_EQ(q.texto(QStringLiteral("ECF_MODELO")), QStringLiteral("BEMATECH"));
    q.fechar();

    // only the screen's columns, and never a name from outside the list
    EXPECT_THROW(core::gravarValoresConfig(conexao, {{QStringLiteral("ULTNSU"), QStringLiteral("1")}}), core::Erro);
    // Placed in a select, this text would still form a valid statement, so the exception shows
    // that the name is checked before any SQL is run.
    EXPECT_THROW(core::configTexto(conexao, QStringLiteral("1 from rdb$database --")), core::Erro);
}

TEST(ListasConfig, PosicoesDasListasDeImpressao) {
    // The row stores positions, so adding, removing or moving an entry changes what a saved number
    // means. That is why sizes and places are fixed here and not just the presence of the labels.
    EXPECT_EQ(core::listaVendaTipoNota(1).size(), 17);
    EXPECT_EQ(core::listaVendaTipoNota(4).size(), 5);
    EXPECT_EQ(core::listaVendaTipoNota(1).at(3), QStringLiteral("04 - Formulário Contínuo - Razão"));
    // The same position 3 is another model than in the list for business 1, so a saved number must
    // be read with the list of the current business.
    EXPECT_EQ(core::listaVendaTipoNota(4).at(3), QStringLiteral("04 - Cupom Fiscal / CNFV"));
    // The number in the label is not the position: entry 2 is labelled 4 and entry 3 is labelled
    // 3. Sorting the list by label would change the meaning of saved values.
    EXPECT_EQ(core::listaEntregaImpressao().at(2), QStringLiteral("4 - CARTA MATRICIAL"));
    EXPECT_EQ(core::listaEntregaImpressao().at(3), QStringLiteral("3 - RAZÃO LASER/TINTA"));
    EXPECT_EQ(core::listaReciboTipoNota().size(), 4);
    // The fourth entry is blank but still counts as a position, so dropping it would shorten the
    // list.
    EXPECT_TRUE(core::listaReciboTipoNota().at(3).isEmpty());
    EXPECT_EQ(core::listaOsTipoNota().size(), 13);
    EXPECT_EQ(core::listaOrcamentoTipoNota().size(), 4);
    core::ValoresConfig v;
    // Starts from an empty set of values, so these three numbers come from the function and not
    // from the database.
    core::aplicarPadraoNotaFiscal(v);
    EXPECT_EQ(v.value(QStringLiteral("NF_ITENS_PAGINA")).toInt(), 16);
    EXPECT_EQ(v.value(QStringLiteral("NF_LINHA_TRANSPORTE")).toInt(), 19);
    EXPECT_EQ(v.value(QStringLiteral("NF_SALTO_PAGINA")).toInt(), 41);
}

TEST_F(LinhaConfig, AplicarRenovaAsCopiasMenosAImpressaoAutomatica) {
    core::Tfrmmodulo m;
    m.Conexao.abrir(banco.parametros());
    // Loads the starting copies: two decimals for values and automatic printing off. The update
    // that follows changes the row alone, so the copies in m are out of date until
    // aplicarConfiguracoes() reads it again.
    m.carregarConfiguracoes();
    EXPECT_EQ(m.vmascara_valor, QStringLiteral("###,###,##0.00"));
    EXPECT_EQ(m.imprimir_orcamento_auto, 0);
    db::Consulta(m.Conexao, QStringLiteral("update c000001 set CASAS_DECIMAIS_VALOR = 3, CASAS_DECIMAIS_QTDE = 1, "
                                           "ECF_MODELO = 'DARUMA', ECF_PORTA = 'COM2', IMPRIME_CUPOM_VINCULADO = 1, "
                                           "IMPRIME_PRODUTOS_VINCULADOS = 0, IMPRIME_COMPROVANTE_DEBITO = 1, "
                                           "IMPRIME_DUPLICATA = 1, ESTOQUE_NEGATIVO = 1, RAMO_ATIVIDADE = 4, "
                                           "VENDA_PORTA_IMPRESSORA = '/dev/lp0', IMPRIMI_ORCAMENTO_AUTO = 1"))
        .executar();
    // Committed before the settings are applied, as the program does not rely on its own open
    // transaction to see them.
    m.Conexao.confirmar();
    m.aplicarConfiguracoes();
    // Three decimals give three zeros after the point, and the stored count follows the mask.
    EXPECT_EQ(m.vmascara_valor, QStringLiteral("###,###,##0.000"));
    EXPECT_EQ(m.vcasas_valor, 3);
    // one decimal builds no mask: the quantity mask stays
    EXPECT_EQ(m.vmascara_qtde, QStringLiteral("###,###,##0.00"));
    // The count stays at 2 together with the mask. A count of 1 beside a two-decimal mask would
    // make calculations and display disagree.
    EXPECT_EQ(m.vcasas_qtde, 2);
    EXPECT_EQ(m.vecf_modelo, QStringLiteral("DARUMA"));
    EXPECT_EQ(m.vecf_porta, QStringLiteral("COM2"));
    // These flags are kept as the texts "0" and "1", although their columns are integers, while
    // vestoque_negativo becomes a bool.
    EXPECT_EQ(m.vimprime_cupom_vinculado, QStringLiteral("1"));
    EXPECT_EQ(m.vimprime_produtos_vinculados, QStringLiteral("0"));
    EXPECT_EQ(m.vimprime_comprovante_debito, QStringLiteral("1"));
    EXPECT_EQ(m.vimprime_duplicata, QStringLiteral("1"));
    EXPECT_TRUE(m.vestoque_negativo);
    EXPECT_EQ(m.vramo_atividade, 4);
    EXPECT_EQ(m.vporta_impressora, QStringLiteral("/dev/lp0"));
    // The row now holds 1, yet the copy keeps the 0 it got from carregarConfiguracoes(). This
    // setting is the exception: applying changes does not switch it on in a running module.
    EXPECT_EQ(m.imprimir_orcamento_auto, 0);
}

class ArquivoFtp : public ::testing::Test {
protected:
    QTemporaryDir pasta;
    QString arquivo;
    void SetUp() override {
        // The key path is shared by the whole process, so it is set before each test and cleared
        // in TearDown; otherwise later tests would look for a key in a folder that is gone.
        core::definirArquivoChaveInstalacao(pasta.filePath(QStringLiteral("ombrisa.chave")));
        // The ini folder is not created here. One test makes it by hand, and the other relies on
        // gravarConfigFtp to create it.
        arquivo = pasta.filePath(QStringLiteral("ini/FTPConfig.ini"));
    }
    void TearDown() override { core::definirArquivoChaveInstalacao({}); }
    // Returns the raw bytes, so a test sees what is on disk and not what the reader makes of it. A
    // file that cannot be opened gives an empty array, in which a search for a password finds
    // nothing, so each test also looks for a text that must be there.
    QByteArray conteudo() const {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(ArquivoFtp, SemArquivoOuSemChavesValemOsPadroes) {
    core::ConfigFtp c = core::lerConfigFtp(arquivo);
    EXPECT_EQ(c.port, QStringLiteral("21"));
    EXPECT_EQ(c.proxyPort, QStringLiteral("0"));
    EXPECT_EQ(c.proxyTipo, QStringLiteral("fpcmNone"));
    EXPECT_TRUE(c.ftp.isEmpty());

    QDir().mkpath(pasta.filePath(QStringLiteral("ini")));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A file with no Port and no proxy keys. The missing port still reads as 21, and the next
    // write puts it in the file as Port=21.
    f.write("[CONEXAO]\r\nFTP=ftp.exemplo.com.br\r\nUSUARIO=loja\r\nSENHA=antiga\r\nPASSIVO=S\r\n");
    f.close();
    c = core::lerConfigFtp(arquivo);
    EXPECT_EQ(c.ftp, QStringLiteral("ftp.exemplo.com.br"));
    EXPECT_EQ(c.port, QStringLiteral("21"));
    // a plain value of an older file is read as it is, and protected on the next write
    EXPECT_EQ(c.senha, QStringLiteral("antiga"));
    core::gravarConfigFtp(arquivo, c);
    EXPECT_TRUE(conteudo().contains("Port=21"));
    EXPECT_FALSE(conteudo().contains("antiga"));
    // The plain text is gone from the file, but reading gives the same password, so the change of
    // form is invisible to the caller.
    EXPECT_EQ(core::lerConfigFtp(arquivo).senha, QStringLiteral("antiga"));
}

TEST_F(ArquivoFtp, SenhasNuncaFicamEmClaroEVoltamIguais) {
    core::ConfigFtp c;
    c.ftp = QStringLiteral("127.0.0.1");
    c.port = QStringLiteral("2121");
    c.usuario = QStringLiteral("atualiza");
    // The equals sign, semicolon and quote have a meaning in ini files, so this password shows
    // that such characters survive the round trip.
    c.senha = QStringLiteral("S3nh@-ftp=;\"x");
    c.passivo = QStringLiteral("N");
    c.proxyHost = QStringLiteral("proxy.local");
    c.proxyPort = QStringLiteral("3128");
    c.proxyUserName = QStringLiteral("eu");
    c.proxyPassword = QStringLiteral("segredo-do-proxy");
    c.proxyTipo = QStringLiteral("fpcmNone");
    core::gravarConfigFtp(arquivo, c);
    const QByteArray bytes = conteudo();
    // Looking for the first part is enough: it would appear even if the rest had been escaped or
    // cut.
    EXPECT_FALSE(bytes.contains("S3nh@"));
    EXPECT_FALSE(bytes.contains("segredo-do-proxy"));
    EXPECT_TRUE(bytes.contains("[CONEXAO]"));
    // Neither the group nor other users may read the file.
    EXPECT_EQ(QFile::permissions(arquivo) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

    const core::ConfigFtp lido = core::lerConfigFtp(arquivo);
    // Compared with the values originally set, so both protected fields must come back whole.
    EXPECT_EQ(lido.senha, c.senha);
    EXPECT_EQ(lido.proxyPassword, c.proxyPassword);
    // "fpcmNone" keeps the proxy keys as typed
    EXPECT_EQ(lido.proxyHost, QStringLiteral("proxy.local"));
    EXPECT_EQ(lido.proxyPort, QStringLiteral("3128"));
    EXPECT_EQ(lido.proxyUserName, QStringLiteral("eu"));
    EXPECT_EQ(lido.port, QStringLiteral("2121"));
    EXPECT_EQ(lido.passivo, QStringLiteral("N"));
    // The flag stays false after a good read, so it marks a failure to decrypt and not merely the
    // presence of a protected password.
    EXPECT_FALSE(lido.senhaIlegivel);

    // under another installation's key the password is not guessed
    core::definirArquivoChaveInstalacao(pasta.filePath(QStringLiteral("outra.chave")));
    const core::ConfigFtp outro = core::lerConfigFtp(arquivo);
    // No exception is thrown here, unlike for a damaged password in com.ini. The flag tells the
    // caller to ask again, the password is left empty, and the fields stored in plain form remain
    // usable.
    EXPECT_TRUE(outro.senhaIlegivel);
    EXPECT_TRUE(outro.senha.isEmpty());
    EXPECT_EQ(outro.usuario, QStringLiteral("atualiza"));
}

}  // namespace

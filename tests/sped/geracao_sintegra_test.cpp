/*
 * Drives the Sintegra generation against a test database and compares the result code, the log,
 * the dialogs and the written file. A typical test changes the rows seeded by the fixture, commits
 * them, queues dialog answers and calls btgerarClick. Repairs are then read back through a second
 * connection, so uncommitted work does not count. Two tests stand apart from the generation: one
 * covers the date rules, the other the validator path kept per workstation.
 */
#include "sped/geracao_sintegra.h"
#include "sped_conferencia.h"

#include "core/erro.h"
#include "platform/terminal.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

using sped::CorLog;
using sped::FimGeracao;

// One call of the log callback. The vector keeps them in call order, which the position checks
// depend on.
struct Linha {
    QString texto;
    CorLog cor;
};

// The order of the members matters: run is built from conexao, and its callback writes to log and
// calls aoLogar, so these are declared before run and are destroyed after it.
class Geracao : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    // In explicit mode rows written through exec() stay in this connection's transaction until
    // confirmar(), and campo() cannot see them before that.
    db::Conexao conexao{db::Modo::Explicito};
    teste::RoteiroInstalado roteiro;
    std::vector<Linha> log;
    // Empty by default. A test sets it to act in the middle of a run, at the moment a chosen log
    // line appears.
    std::function<void(const QString&)> aoLogar;
    sped::GeracaoSintegra run{conexao, [this](const QString& t, CorLog c) {
                                  // The line is stored before the hook is called, so it is already
                                  // in the log when the hook acts on it.
                                  log.push_back({t, c});
                                  if (aoLogar)
                                      aoLogar(t);
                              }};
    QString arquivo;

    void SetUp() override {
        conexao.abrir(banco.parametros());
        // This is an update, so store 000001 must already come with the test database. ECF = 'S'
        // makes it a printer company, which is why even an empty month logs 60D and 60I counts.
        exec("update c000004 set FILIAL = 'LOJA TESTE LTDA', CNPJ = '11.222.333/0001-81', IE = '110042490114', "
             "CIDADE = 'São Paulo', UF = 'SP', FAX = '', ENDERECO = 'Rua Três', NUMERO = '10', COMPLEMENTO = '', "
             "BAIRRO = 'Centro', CEP = '01310-100', RESPONSAVEL = 'Ana', TELEFONE = '(11) 3333-4444', ECF = 'S' "
             "where CODIGO = '000001'");
        // CST 020 and rate 12 differ from the 000 and 17 that the repairs write as fixed values,
        // so a test can tell a value copied from the product from a default.
        exec("insert into c000025 (CODIGO, PRODUTO, CST, ALIQUOTA) values ('000001', 'ARROZ', '020', 12)");
        conexao.confirmar();
        arquivo = banco.pasta() + QStringLiteral("/sintegra.txt");
    }

    void exec(const QString& sql) { db::Consulta(conexao, sql).executar(); }

    // Default options for February 2024, a leap year, hence the 29th. Fields not set here keep the
    // defaults of OpcoesSintegra.
    sped::OpcoesSintegra opcoes() {
        sped::OpcoesSintegra o;
        // The company is read from the database at this moment, so changes to c000004 must be made
        // before opcoes() is called. front() needs at least one company.
        o.empresa = sped::lerEmpresasSintegra(conexao).front();
        o.dataInicial = QStringLiteral("01/02/2024");
        o.dataFinal = QStringLiteral("29/02/2024");
        o.caminho = arquivo;
        return o;
    }

    // A movement of the period (or not) with the columns the repairs look at.
    void movimento(const char* codigo, const char* data, const char* extra) {
        // The extra text is split at the bar into columns and values, and both halves start with
        // their own comma. For ", CST|, null" the statement ends as "QTDE , CST) values ('3',
        // '000001', '2024-02-05', 2, 1 , null)".
        exec(QStringLiteral("insert into c000032 (CODIGO, CODPRODUTO, DATA, MOVIMENTO, QTDE %1) values ('%2', '000001', "
                            "'%3', 2, 1 %4)")
                 .arg(QString::fromLatin1(extra).section(u'|', 0, 0), QString::fromLatin1(codigo),
                      QString::fromLatin1(data), QString::fromLatin1(extra).section(u'|', 1, 1)));
    }

    QString campo(const QString& sql) {
        db::Conexao outra{db::Modo::Explicito};
        outra.abrir(banco.parametros());
        db::Consulta q(outra, sql);
        if (!q.proxima())
            return QStringLiteral("<none>");
        return q.ehNulo(q.nomeColuna(0)) ? QStringLiteral("<null>") : q.valor(0).toString();
    }

    // Both the whole text and the colour must match. Lines that end in a date and time need
    // posicao() instead.
    bool logou(const QString& texto, CorLog cor) const {
        return std::any_of(log.begin(), log.end(), [&](const Linha& l) { return l.texto == texto && l.cor == cor; });
    }
    // Index of the first line that starts with the given text, or -1. Comparing a prefix leaves
    // out variable endings such as the time of the run.
    qsizetype posicao(const QString& comeco) const {
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i].texto.startsWith(comeco))
                return static_cast<qsizetype>(i);
        return -1;
    }
    void escrever(const QByteArray& conteudo) {
        QFile f(arquivo);
        // A failed ASSERT leaves this helper but not the test that called it, which goes on with
        // its next statement.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
    QByteArray conteudo() {
        QFile f(arquivo);
        // The marker keeps a missing or unreadable file distinct from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
    }
};

// Inside the period every known defect is fixed and committed with the run;
// outside it the movements stay; the invoice items are fixed at any date.
TEST_F(Geracao, ReparosDoPeriodoConfirmadosComAContagem) {
    // Both answers to the CST question are tried. The first pass commits its repairs, so the
    // tables are emptied and filled again before the second.
    for (bool copiar : {true, false}) {
        exec("delete from c000032");
        exec("delete from c000062");
        exec("delete from c000088");
        exec("delete from sintegra_reg60");
        // Coupon number 000000 becomes 000001, while the rate of 5 stays because it is neither
        // zero nor null.
        movimento("1", "2024-02-03 10:00", ", CUPOM_NUMERO, CST, ALIQUOTA|, '000000', '000', 5");
        // A coupon number that is text is also replaced by 000001, and CST 000 with a rate of 0
        // gets 17.
        movimento("2", "2024-02-04", ", CUPOM_NUMERO, CST, ALIQUOTA|, 'erro5', '000', 0");
        // A null CST takes the product's 020 if the answer is Yes and 000 if it is No.
        movimento("3", "2024-02-05", ", CST|, null");
        movimento("4", "2024-02-06", ", CST, ALIQUOTA|, '000', null");
        // One minute before midnight on the last day still belongs to the period. The blank model
        // is filled with 2D because the movement carries a printer's series.
        movimento("5", "2024-02-29 23:59", ", CST, ECF_SERIE, ECF_CAIXA, CUPOM_MODELO, ALIQUOTA|, '000', 'BE01', '001', '', 1");
        // The day after the period has the same kinds of defect, yet its coupon number and null
        // CST must come out unchanged.
        movimento("6", "2024-03-01", ", CUPOM_NUMERO, CST, ALIQUOTA|, '000000', null, null");
        // A blank CST is treated differently from a null one: Yes copies both 020 and the rate 12
        // over the 3, while No leaves the blank and the 3 as they are.
        movimento("7", "2024-02-07", ", CST, ALIQUOTA|, '', 3");
        // No invoice header is inserted for these two items, so there is no date to select them
        // by. Their rates start null and must end as 0.
        exec("insert into c000062 (CODIGO, CODNOTA) values ('1', '1')");
        exec("insert into c000088 (CODIGO, CODNOTA) values ('1', '1')");
        // The Z reduction for movement 5, same printer and same day. Without it the run would log
        // the reduction as missing and ask a further question, for which no answer is queued.
        exec("insert into sintegra_reg60 (cod_sintegra_r60, data_emissao, nro_serie_eqp, modelo_doc) "
             "values ('1', '2024-02-29', 'BE01', '2D')");
        conexao.confirmar();
        log.clear();
        roteiro->chamadas.clear();
        roteiro->respostas = {copiar};

        EXPECT_EQ(run.btgerarClick(opcoes(), QStringLiteral("000001")), FimGeracao::Concluida);
        ASSERT_FALSE(roteiro->chamadas.empty());
        EXPECT_EQ(roteiro->chamadas[0].texto, QStringLiteral("Existem Vendas Sem Situação Tributária(CST)! Deseja Atuliza-los?"));
        EXPECT_FALSE(roteiro->chamadas[0].padraoSim);
        const auto mov = [&](const char* cod, const char* col) {
            return campo(QStringLiteral("select %1 from c000032 where CODIGO = '%2'").arg(QString::fromLatin1(col), QString::fromLatin1(cod)));
        };
        EXPECT_EQ(mov("1", "CUPOM_NUMERO"), QStringLiteral("000001"));
        EXPECT_EQ(mov("1", "ALIQUOTA"), QStringLiteral("5"));
        EXPECT_EQ(mov("2", "CUPOM_NUMERO"), QStringLiteral("000001"));
        EXPECT_EQ(mov("2", "ALIQUOTA"), QStringLiteral("17"));
        EXPECT_EQ(mov("3", "CST"), copiar ? QStringLiteral("020") : QStringLiteral("000"));
        EXPECT_EQ(mov("4", "ALIQUOTA"), QStringLiteral("17"));
        EXPECT_EQ(mov("5", "CUPOM_MODELO"), QStringLiteral("2D"));
        EXPECT_EQ(mov("6", "CUPOM_NUMERO"), QStringLiteral("000000"));
        EXPECT_EQ(mov("6", "CST"), QStringLiteral("<null>"));
        EXPECT_EQ(mov("7", "CST"), copiar ? QStringLiteral("020") : QString());
        EXPECT_EQ(mov("7", "ALIQUOTA"), copiar ? QStringLiteral("12") : QStringLiteral("3"));
        EXPECT_EQ(campo(QStringLiteral("select ICMS from c000062")), QStringLiteral("0"));
        EXPECT_EQ(campo(QStringLiteral("select ICMS_ALIQUOTA from c000088")), QStringLiteral("0"));

        const qsizetype cupons = posicao(QStringLiteral("Verificando Cupons Inválidos..."));
        ASSERT_GE(cupons, 0);
        // The count is expected on the line directly after its heading, so nothing may be logged
        // between the two.
        EXPECT_EQ(log[static_cast<size_t>(cupons) + 1].texto, QStringLiteral("    1 registro(s) alterado(s)."));
        // This heading belongs to the copy from the product, so it appears after Yes and must be
        // absent after No.
        EXPECT_EQ(posicao(QStringLiteral("Verificando Produtos Sem Situação Tributária...")) >= 0, copiar);
        EXPECT_TRUE(logou(QStringLiteral("Atualizando campo ICMS nos itens da nota de enntrada..."), CorLog::Preto));
        EXPECT_GE(posicao(QStringLiteral("Verificando os lançamentos de REDUÇÕES Z...")), 0);
        EXPECT_EQ(posicao(QStringLiteral("Redução Z da ECF")), -1);
    }
}

// The fiscal-printer question answered No ends the run with nothing
// repaired; a user allowed to fix the store is sent to it.
TEST_F(Geracao, CupomSemEcfEncerraSemReparar) {
    exec("update c000004 set ECF = 'N'");
    // The coupon number 000000 is a defect the repairs would turn into 000001. Finding it
    // unchanged at the end shows that the run stopped before them.
    movimento("1", "2024-02-03", ", CUPOM_NUMERO, CUPOM_MODELO, CST|, '000000', '2D', '000'");
    conexao.confirmar();
    escrever("antigo\r\n");
    // The pass without permission has to come first, because the permission row inserted for the
    // second pass stays in the database.
    for (bool permitido : {false, true}) {
        if (permitido) {
            exec("insert into c000067 (CODUSUARIO, FUNCAO, ACESSO) values ('000001', '01.01 EMPRESA', 'SIM')");
            conexao.confirmar();
        }
        roteiro->chamadas.clear();
        // One answer is enough for both passes. The second dialog of the refused user is the
        // notice that access is not permitted.
        roteiro->respostas = {false};
        EXPECT_EQ(run.btgerarClick(opcoes(), QStringLiteral("000001")),
                  permitido ? FimGeracao::AbrirEmpresa : FimGeracao::Encerrada);
        ASSERT_GE(roteiro->chamadas.size(), 1u);
        EXPECT_EQ(roteiro->chamadas[0].texto,
                  QStringLiteral("Venda no Cupom Fiscal para Empresa que não tem ECF/PDV! Continua com o Processamento?"));
        EXPECT_EQ(roteiro->chamadas[0].titulo, QStringLiteral("IMPRESSORA FISCAL"));
        EXPECT_EQ(roteiro->chamadas.size(), permitido ? 1u : 2u);
        if (!permitido) {
            EXPECT_EQ(roteiro->chamadas[1].texto, QStringLiteral("Acesso não permitido!"));
        }
        EXPECT_EQ(campo(QStringLiteral("select CUPOM_NUMERO from c000032")), QStringLiteral("000000"));
        EXPECT_EQ(conteudo(), QByteArray("antigo\r\n"));
    }
}

// A fiscal printer's day without its Z reduction is named in red; No to
// the question writes no file.
TEST_F(Geracao, ReducaoZFaltandoPerguntaAntesDoArquivo) {
    // The CST is filled in so that the CST question is not raised and the single queued No reaches
    // the question about the Z reduction. No sintegra_reg60 row exists for BE0123 on that day.
    movimento("1", "2024-02-05 15:00", ", CUPOM_MODELO, ECF_SERIE, ECF_CAIXA, CST|, '2D', 'BE0123', '001', '000'");
    conexao.confirmar();
    roteiro->respostas = {false};
    EXPECT_EQ(run.btgerarClick(opcoes(), QStringLiteral("000001")), FimGeracao::Encerrada);
    EXPECT_TRUE(logou(QStringLiteral("Redução Z da ECF : BE0123 do Dia 05/02/2024 Não Encontrada.."), CorLog::Vermelho));
    ASSERT_EQ(roteiro->chamadas.size(), 1u);
    EXPECT_EQ(roteiro->chamadas[0].texto,
              QStringLiteral("Atenção Sr. Operador Estão Faltado Redução Z! Continua com o Processamento?"));
    EXPECT_FALSE(QFile::exists(arquivo));
}

// 10, 11 and 90, each closed by CR LF, replace the earlier file; the log
// tells the run in the program's words.
TEST_F(Geracao, ArquivoComOsRegistrosELog) {
    escrever("antigo\r\n");
    EXPECT_EQ(run.btgerarClick(opcoes(), QStringLiteral("000001")), FimGeracao::Concluida);
    const QStringList linhas = teste::lerArquivoSintegra(arquivo);
    ASSERT_EQ(linhas.size(), 3) << linhas.join(u'|').toStdString();
    // The CNPJ loses its punctuation, the state registration is padded to 14 characters, the name
    // to 35 and the city, without its accent, to 30. The empty fax becomes ten zeros, then come
    // 20240201 and 20240229. The closing 331 is convênio 3, natureza 3 and finalidade 1, the
    // defaults of the options. In all 126 characters.
    EXPECT_EQ(linhas[0], QStringLiteral("1011222333000181110042490114  LOJA TESTE LTDA                    Sao Paulo"
                                        "                     SP00000000002024020120240229331"));
    EXPECT_TRUE(linhas[1].startsWith(QStringLiteral("11Rua Tres")));
    // The checker returns a description of what it finds, so an empty string means that the lines
    // passed.
    EXPECT_EQ(teste::conferirArquivoSintegra(linhas, QDate(2024, 2, 1), QDate(2024, 2, 29)), QString());
    const QString inicio = QStringLiteral("Geração de arquivo magnético do Sintegra iniciada em ");
    // Each entry is the start of a log line, in the order expected. The earlier file is reported
    // as removed after register 90 has been generated, so a run that stops sooner still has it.
    // The total of 3 counts registers 10, 11 and 90.
    const QStringList esperados{
        inicio,
        QStringLiteral("Arquivo de saída criado: ") + arquivo,
        QStringLiteral("1 Registro tipo 10 gerado com sucesso."),
        QStringLiteral("1 Registro tipo 11 gerado com sucesso."),
        // a printer company's register 60 reports its 60D and 60I lines even when there are none
        QStringLiteral("0 Registro(s) tipo 60D gerado(s) com sucesso."),
        QStringLiteral("0 Registro(s) tipo 60I gerado(s) com sucesso."),
        QStringLiteral("1 Registro(s) tipo 90 gerado(s) com sucesso."),
        QStringLiteral("Arquivo de saída existente excluído: ") + arquivo,
        QStringLiteral("3 Registro(s) gerado(s) com sucesso."),
        QStringLiteral("Geração de arquivo magnético do Sintegra concluída em "),
    };
    // The repairs log their own lines first, so the comparison starts at the line that announces
    // the generation.
    const qsizetype primeira = posicao(inicio);
    ASSERT_GE(primeira, 0);
    // Comparing sizes makes the list complete: an additional line in the generation, or after it,
    // fails here. It also keeps the indexes used below within the log.
    ASSERT_EQ(log.size(), static_cast<size_t>(primeira + esperados.size()));
    for (qsizetype i = 0; i < esperados.size(); ++i)
        EXPECT_TRUE(log[static_cast<size_t>(primeira + i)].texto.startsWith(esperados[i])) << esperados[i].toStdString();
    EXPECT_EQ(log[static_cast<size_t>(primeira)].cor, CorLog::Azul);
    EXPECT_EQ(log[static_cast<size_t>(primeira + 2)].cor, CorLog::Verde);
    EXPECT_FALSE(run.gerando());
}

// Refused registers are logged with the formatter's text and the values
// passed; without its 10 (and so its 90) the file is not written and the
// earlier one stays.
TEST_F(Geracao, RegistrosRecusadosNaoSubstituemOArquivo) {
    // Changing the last CNPJ digit from 1 to 2 breaks its check digits, which refuses register 10.
    // The CEP has nine digits instead of eight, which refuses register 11.
    exec("update c000004 set CNPJ = '11.222.333/0001-82', CEP = '013101000'");
    conexao.confirmar();
    escrever("antigo\r\n");
    EXPECT_EQ(run.btgerarClick(opcoes(), QStringLiteral("000001")), FimGeracao::SemArquivo);
    EXPECT_EQ(conteudo(), QByteArray("antigo\r\n"));
    EXPECT_TRUE(logou(QStringLiteral("Registro 10, campo 1 (CNPJ): CNPJ inválido \"11.222.333/0001-82\""), CorLog::Vermelho));
    // The block lists the values as they were passed, before formatting: the CNPJ keeps its
    // punctuation, the city its accent, and the empty fax is shown as empty. Its lines are
    // separated by a bare carriage return, which is part of the compared text.
    EXPECT_TRUE(logou(QStringLiteral("Erro durante criação do Registro tipo 10.\r Log de Erros: \r    CNPJ: 11.222.333/0001-82\r"
                                     "    IE: 110042490114\r    Nome: LOJA TESTE LTDA\r    Municipio: São Paulo\r"
                                     "    UF: SP\r    Fax: \r    Data Inicial: 01/02/2024\r    Data Final: 29/02/2024\r"
                                     "    Cod. Convênio: 3\r    Cod. Natureza: 3\r    Cod. Finalidade: 1"),
                      CorLog::Vermelho));
    EXPECT_GE(posicao(QStringLiteral("Erro durante criação do Registro tipo 11.\r Log de Erros: \r    Logradouro: Rua Três\r")), 0);
    EXPECT_TRUE(logou(QStringLiteral("Erro durante criação do Registro tipo 90"), CorLog::Vermelho));
    // The three are registers 10, 11 and 90. Register 90 counts as a refusal of its own although
    // its cause is the missing 10.
    EXPECT_TRUE(logou(QStringLiteral("3 Registro(s) não gerado(s) por Erro."), CorLog::Azul));
    EXPECT_GE(posicao(QStringLiteral("Arquivo de saída não gravado: ") + arquivo), 0);
}

// Esc during the generation stops after the register in hand: no 90, and
// the earlier file stays as it was.
TEST_F(Geracao, InterrupcaoMantemOArquivoAnterior) {
    escrever("antigo\r\n");
    // The interruption is requested from inside the log callback, while btgerarClick is still
    // running. Register 11 has just been reported at that point, so the next step is where the run
    // has to notice the request.
    aoLogar = [this](const QString& t) {
        if (t == QStringLiteral("1 Registro tipo 11 gerado com sucesso."))
            run.interromper();
    };
    EXPECT_EQ(run.btgerarClick(opcoes(), QStringLiteral("000001")), FimGeracao::Interrompida);
    EXPECT_GE(posicao(QStringLiteral("Geração de arquivo interrompida pelo usuário em ")), 0);
    EXPECT_EQ(posicao(QStringLiteral("1 Registro(s) tipo 90")), -1);
    EXPECT_EQ(conteudo(), QByteArray("antigo\r\n"));
    // Hidden files are listed too, so a temporary file left beside the output with "sintegra" in
    // its name would fail the test.
    EXPECT_EQ(QDir(banco.pasta()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("sintegra")),
              QStringList{QStringLiteral("sintegra.txt")});
    EXPECT_FALSE(run.gerando());
}

// What the boxes hold is checked before anything is repaired.
TEST_F(Geracao, EntradaInvalidaNaoReparaNada) {
    // The coupon number is a defect inside the period of the later cases, there to show whether a
    // repair ran.
    movimento("1", "2024-02-03", ", CUPOM_NUMERO|, '000000'");
    conexao.confirmar();
    // The cases cover an empty date, a day that does not exist, an input mask left unfilled, a
    // period that ends before it starts and a folder that is missing. In the fourth case both
    // dates are valid by themselves.
    const struct {
        const char* inicial;
        const char* final_;
        QString caminho;
        const char* mensagem;
    } casos[] = {
        {"", "29/02/2024", arquivo, "Data inicial inválida!"},
        {"31/02/2024", "29/02/2024", arquivo, "Data inicial inválida!"},
        {"01/02/2024", "  /  /    ", arquivo, "Data final inválida!"},
        {"01/03/2024", "29/02/2024", arquivo, "A data final é anterior à data inicial!"},
        {"01/02/2024", "29/02/2024", banco.pasta() + QStringLiteral("/nao/existe/s.txt"),
         "A pasta do arquivo de saída não existe: "},
    };
    for (const auto& c : casos) {
        roteiro->chamadas.clear();
        sped::OpcoesSintegra o = opcoes();
        o.dataInicial = QString::fromLatin1(c.inicial);
        o.dataFinal = QString::fromLatin1(c.final_);
        o.caminho = c.caminho;
        EXPECT_EQ(run.btgerarClick(o, QStringLiteral("000001")), FimGeracao::Recusada) << c.mensagem;
        // Exactly one dialog, the refusal itself, means that none of the repair questions was
        // raised.
        ASSERT_EQ(roteiro->chamadas.size(), 1u);
        EXPECT_TRUE(roteiro->chamadas[0].texto.startsWith(QString::fromUtf8(c.mensagem))) << c.mensagem;
    }
    // Checked after the loop, so it covers all the cases together.
    EXPECT_EQ(campo(QStringLiteral("select CUPOM_NUMERO from c000032")), QStringLiteral("000000"));
    EXPECT_FALSE(QFile::exists(arquivo));
}

// December and January satisfy both rules and November satisfies neither. The inventory rule takes
// the two ends of the period, the other a single date.
TEST(Sintegra, RegraDezembroJaneiroEInventario) {
    EXPECT_TRUE(sped::regraDezembroJaneiro(QDate(2023, 12, 1)));
    EXPECT_TRUE(sped::regraDezembroJaneiro(QDate(2024, 1, 1)));
    EXPECT_FALSE(sped::regraDezembroJaneiro(QDate(2024, 11, 1)));
    EXPECT_TRUE(sped::periodoComInventario(QDate(2023, 12, 1), QDate(2023, 12, 31)));
    EXPECT_TRUE(sped::periodoComInventario(QDate(2024, 1, 1), QDate(2024, 1, 31)));
    EXPECT_FALSE(sped::periodoComInventario(QDate(2023, 11, 1), QDate(2023, 11, 30)));
}

// The validator's path belongs to the workstation: absent or blank it is the
// default whatever the shared settings row holds; a chosen path comes back as
// written, on that workstation alone, beside the terminal number of the same
// file; the shared row is neither read nor written.
TEST_F(Geracao, ValidadorPorEstacao) {
    // A path that lerValidadorSintegra must not return and gravarValidadorSintegra must not
    // overwrite. The row is compared again after the loop.
    const QString alheio = banco.pasta() + QStringLiteral("/outro/programa_gravado_nas_configuracoes.sh");
    exec(QStringLiteral("update c000001 set PAPEL_PAREDE = '%1'").arg(alheio));
    conexao.confirmar();
    const QString estacao = banco.pasta() + QStringLiteral("/estacao/ombrisa.ini");
    const QString outra = banco.pasta() + QStringLiteral("/outra.ini");
    // Written before any validator path, so the later check shows that saving the path keeps the
    // other entry of the same file.
    platform::ArmazemTerminalUsuario(estacao).gravar(QStringLiteral("007"));
    struct Caso {
        const char* gravado;  // nullptr: never chosen on this workstation
        bool padrao;
    };
    // The order matters. The null case has to run while nothing has been saved yet, since the
    // following ones write to the same file. The Windows path contains backslashes, a comma, a
    // semicolon, an equals sign and accents, characters that an ini file may split or escape, and
    // it must come back unchanged.
    const Caso casos[] = {
        {nullptr, true},
        {"", true},
        {"   ", true},
        {"C:\\Validador, SP\\Validação; Sintegra=2009.exe", false},
        {"/opt/validador/v", false},
    };
    for (const Caso& c : casos) {
        const QString gravado = QString::fromUtf8(c.gravado);
        if (c.gravado) {
            ASSERT_TRUE(sped::gravarValidadorSintegra(gravado, estacao)) << c.gravado;
        }
        EXPECT_EQ(sped::lerValidadorSintegra(estacao), c.padrao ? sped::kValidadorPadrao : gravado)
            << gravado.toStdString();
        // Nothing is ever saved under this second file, so it must give the default even after the
        // first workstation has chosen a path.
        EXPECT_EQ(sped::lerValidadorSintegra(outra), sped::kValidadorPadrao);
    }
    EXPECT_EQ(platform::ArmazemTerminalUsuario(estacao).ler(), QStringLiteral("007"));
    EXPECT_EQ(campo(QStringLiteral("select PAPEL_PAREDE from c000001")), alheio);

    // a settings file that cannot be written is said so
    QFile arquivoComum(banco.pasta() + QStringLiteral("/comum"));
    // An ordinary file takes the place of the folder, so o.ini cannot be created beneath it.
    ASSERT_TRUE(arquivoComum.open(QIODevice::WriteOnly));
    arquivoComum.close();
    EXPECT_FALSE(sped::gravarValidadorSintegra(QStringLiteral("/opt/v"), arquivoComum.fileName() + QStringLiteral("/o.ini")));
}

// A whole December: outputs, a consumer invoice, a purchase with freight, a
// received freight document, two printers with their summaries and coupon
// items, an issued transport document, a tax guide and the inventory. The
// file holds every register the company's settings ask for, each line as
// the public layout reads it and register 90 counting the file.
TEST_F(Geracao, MesCompletoConferidoPeloLeiauteETotais) {
    // These flags bring registers 51, 53 and 55 into the file. The second half of the test turns
    // them off together with the printer flag and expects those registers to disappear.
    exec("update c000004 set CONTRIBUINTE_IPI = 'S', SUBSTITUTO_TRIBUTARIO = 'S' where CODIGO = '000001'");
    exec("update c000025 set UNIDADE = 'KG', CLASSIFICACAO_FISCAL = '10063021', IPI = 0, CST = '000', ALIQUOTA = 18");
    exec("insert into c000082 (CODIGO, SIGLA, SINTEGRA) values ('000001', 'NFE', '55')");
    exec("insert into c000082 (CODIGO, SIGLA, SINTEGRA) values ('000002', 'NFC', '02')");
    exec("insert into c000007 (CODIGO, NOME, TIPO, CPF, RG, UF) values ('000001', 'CLIENTE', 2, "
         "'11.444.777/0001-61', '110042490114', 'SP')");
    exec("insert into c000009 (CODIGO, NOME, CNPJ, IE, UF) values ('000010', 'FORNECEDOR', '11.222.333/0001-81', "
         "'110.042.490.114', 'SP')");
    // One invoice of model 55 and two consumer invoices of model 02 on the same day. The latter
    // two must be summed into a single register 61 line.
    for (const char* n : {"'000001', '000010', '2023-12-05 10:00', '55'", "'000002', '000011', '2023-12-06 11:00', '02'",
                          "'000003', '000012', '2023-12-06 12:00', '02'"}) {
        exec(QStringLiteral("insert into c000061 (CODIGO, NUMERO, DATA, MODELO_NF, MOVIMENTO, CODCLIENTE, CODFILIAL, "
                            "SERIE_NF, FRETE_CONTA, VALOR_PRODUTOS, DESCONTO, FRETE, SEGURO, OUTRAS_DESPESAS, "
                            "TOTAL_NOTA, SITUACAO) values (%1, 'S', '000001', '000001', '1', 1, 100, 0, 0, 0, 0, 100, 1)")
                 .arg(QLatin1String(n)));
        // The text starts with a quote, so the six characters from index 1 are the invoice code,
        // for example 000001. It serves as both the item's own code and the link to its invoice.
        const QString codigo = QString::fromLatin1(n).mid(1, 6);
        exec(QStringLiteral("insert into c000062 (CODIGO, CODNOTA, ITEM, CODPRODUTO, CFOP, SUBTOTAL, DESCONTO, TOTAL, "
                            "ICMS, BASE_CALCULO, VALOR_ICMS, IPI, VALOR_IPI, QTDE, CST, BASE_SUB, ICMS_SUB, ISENTO, "
                            "OUTRAS) values ('%1', '%1', 1, '000001', '5102', 100, 0, 100, 18, 100, 18, 0, 0, 2, '000', "
                            "0, 0, 0, 0)")
                 .arg(codigo));
    }
    // the NF-e charges ST: register 53 declares it
    exec("update c000062 set BASE_SUB = 150, ICMS_SUB = 9 where CODNOTA = '000001'");
    // The total follows the substitution tax: 100 of products plus 9 of ICMS_SUB gives 109.
    exec("update c000061 set TOTAL_NOTA = 109 where CODIGO = '000001'");
    // The total of 60 is the item of 50 inserted next plus 10 of freight.
    exec("insert into c000087 (CODIGO, NUMERO, CODEMPRESA, CODFORNECEDOR, MODELO, SERIE, CFOP, DATA_LANCAMENTO, "
         "DATA_EMISSAO, ITEM_FRETE_VALOR, TOTAL_NOTA) values ('A', '123', '000001', '000010', '55', '1', '1102', "
         "'2023-12-02 09:00', '2023-12-01', 10, 60)");
    exec("insert into c000088 (CODIGO, CODNOTA, ITEM, CODPRODUTO, CFOP, CST, QTDE, ICMS_ALIQUOTA, ICMS_BASE, "
         "ICMS_VALOR, SUBTOTAL, TOTAL) values ('A1', 'A', '001', '000001', '1102', '000', 5, 18, 50, 9, 50, 50)");
    exec("insert into c000087 (CODIGO, NUMERO, CODEMPRESA, CODFORNECEDOR, MODELO, SERIE, CFOP, DATA_LANCAMENTO, "
         "TOTAL_NOTA, BASE_ICMS, VALOR_ICMS, ICMS_ISENTO, ICMS_OUTRAS, TRANSP_FRETE) values ('B', '200', '000001', "
         "'000010', '08', '1', '1353', '2023-12-03', 30, 30, 3.6, 0, 0, '1')");
    int n = 0;
    for (const char* serie : {"BE01", "BE02"}) {
        // The amounts agree with the coupon items below: two items of 17 make the taxed base of
        // 34, and the 1 cancelled brings the gross sale to 35. The counter n gives both the row's
        // code and the printer's order number.
        exec(QStringLiteral("insert into sintegra_reg60 (cod_sintegra_r60, data_emissao, nro_serie_eqp, nro_ordem_eqp, "
                            "modelo_doc, nro_contador_inicio, nro_contador_fim, nro_contador_z, contador_reinicio, "
                            "valor_venda_bruta, valor_total_geral, cancelamento, aliquota01, base01) values "
                            "('%1', '2023-12-07', '%2', %1, '2D', 1, 9, 3, 0, 35, 1000, 1, 18, 34)")
                 .arg(++n)
                 .arg(QLatin1String(serie)));
        for (int item = 1; item <= 2; ++item)
            exec(QStringLiteral("insert into c000032 (CODIGO, CODPRODUTO, DATA, MOVIMENTO, QTDE, TOTAL, BASE_CALCULO, "
                                "ALIQUOTA, CST, ECF_SERIE, ECF_CAIXA, CUPOM_NUMERO, CUPOM_ITEM, CUPOM_MODELO) values "
                                "('C%1%2', '000001', '2023-12-07 1%2:00', 2, 1, 17, 17, 18, '000', '%1', '00%3', "
                                "'00010%2', '00%2', '2D')")
                     .arg(QLatin1String(serie))
                     .arg(item)
                     .arg(n));
    }
    // The transport document carries two invoices, 000010 and 000011, with the numbers, models and
    // dates of the first two sales invoices inserted above.
    exec("insert into c000068 (CODIGO, NUMERO, DATA, CFOP, MODELO, SERIE, TIPO, FRETE_TOTAL, FRETE_BASE, FRETE_ICMS, "
         "CODDESTINATARIO, CARGA_NF, SERIE_NF, MODELO_NF, DATA_NF, VALOR_CONHECIMENTO, CARGA_NF2, SERIE_NF2, "
         "MODELO_NF2, DATA_NF2, VALOR_CONHECIMENTO2) values ('1', '000070', '2023-12-08', '5353', '08', '1', 'PAGO', "
         "20, 20, 2.4, '000001', '000010', '1', '55', '2023-12-05', 100, '000011', '1', '02', '2023-12-06', 100)");
    // Dated 17:00 on the last day, so the period has to include the hours of its final date.
    exec("insert into sintegra_gnre (Cod_Sintegra_GNRE, cnpj_subst, ie_subst, datahora_gnre, uf_subst, uf_favorecida, "
         "banco_gnre, agencia_gnre, nro_gnre, valor_gnre, data_vencimento, mes_ano_referencia, nro_convenio) values "
         "('1', '11444777000161', '110042490114', '2023-12-31 17:00', 'SP', 'RJ', '001', '1234', 'G1', 15, "
         "'2024-01-10', '122023', '81/93')");
    exec("insert into inventario (DATA, DATA_POSTERIOR, CODPRODUTO, PRODUTO, ESTOQUE, CUSTO, TOTAL) values "
         "('2023-12-31', '2024-01-01', '000001', 'ARROZ', 10, 2.5, 25)");
    conexao.confirmar();

    sped::OpcoesSintegra o = opcoes();
    o.dataInicial = QStringLiteral("01/12/2023");
    o.dataFinal = QStringLiteral("31/12/2023");
    o.registro74 = true;
    // Lists each register type once, in order of first appearance. The 60 lines and 61R keep a
    // third character to separate their subtypes, and a plain 61 line is cut to two.
    const auto tipos = [this] {
        QStringList t;
        for (const QString& l : teste::lerArquivoSintegra(arquivo)) {
            const QString tipo = l.left(2) == QStringLiteral("60") || l.startsWith(QStringLiteral("61R")) ? l.left(3)
                                                                                                           : l.left(2);
            if (!t.contains(tipo))
                t << tipo;
        }
        return t;
    };
    ASSERT_EQ(run.btgerarClick(o, QStringLiteral("000001")), FimGeracao::Concluida);
    const QStringList linhas = teste::lerArquivoSintegra(arquivo);
    EXPECT_EQ(teste::conferirArquivoSintegra(linhas, QDate(2023, 12, 1), QDate(2023, 12, 31)), QString())
        << linhas.join(u'\n').toStdString();
    // every register, each in one stretch, in the file's order (60M, 60A, 60D and 60I go day by day)
    EXPECT_EQ(tipos().join(u' ').toStdString(), "10 11 50 51 53 54 55 60M 60A 60D 60I 60R 61 61R 70 71 74 75 90");
    // Here a type is added whenever it differs from the line before, so a register split into two
    // stretches would appear twice. The 60M, 60A, 60D and 60I lines share the name 60 because they
    // alternate by day.
    QStringList trechos;
    for (const QString& l : linhas) {
        const QString tipo = l.startsWith(QStringLiteral("60R")) || l.startsWith(QStringLiteral("61R")) ? l.left(3)
                                                                                                          : l.left(2);
        if (trechos.isEmpty() || trechos.last() != tipo)
            trechos << tipo;
    }
    EXPECT_EQ(trechos.join(u' ').toStdString(), "10 11 50 51 53 54 55 60 60R 61 61R 70 71 74 75 90");
    EXPECT_EQ(run.totalRecusados(), 0);
    // a printer's two coupon items of one product are one 60D group; the consumer invoices of a day one 61 line
    EXPECT_TRUE(logou(QStringLiteral("2 Registro(s) tipo 60D gerado(s) com sucesso."), CorLog::Verde));
    // Two printers with two coupon items each give four 60I lines, since items are not grouped as
    // they are in 60D.
    EXPECT_TRUE(logou(QStringLiteral("4 Registro(s) tipo 60I gerado(s) com sucesso."), CorLog::Verde));
    EXPECT_TRUE(logou(QStringLiteral("1 Registro(s) tipo 61 gerado(s) com sucesso."), CorLog::Verde));
    EXPECT_TRUE(logou(QStringLiteral("6 Registro(s) tipo 60 gerado(s) com sucesso."), CorLog::Verde));

    // a store that declares neither IPI nor substitution nor printers, without
    // register 54: no 51, 53, 55, 60 and no product table
    exec("update c000004 set CONTRIBUINTE_IPI = 'N', SUBSTITUTO_TRIBUTARIO = 'N', ECF = 'N' where CODIGO = '000001'");
    conexao.confirmar();
    // The options are built again because they carry a copy of the company read before its flags
    // were changed.
    o = opcoes();
    o.dataInicial = QStringLiteral("01/12/2023");
    o.dataFinal = QStringLiteral("31/12/2023");
    o.registro74 = true;
    o.registro54 = false;
    roteiro->respostas = {true};  // the coupons of a store without printers: go on
    ASSERT_EQ(run.btgerarClick(o, QStringLiteral("000001")), FimGeracao::Concluida);
    EXPECT_EQ(teste::conferirArquivoSintegra(teste::lerArquivoSintegra(arquivo), QDate(2023, 12, 1),
                                             QDate(2023, 12, 31)),
              QString());
    EXPECT_EQ(tipos().join(u' '), QStringLiteral("10 11 50 61 61R 70 71 74 90"));
    // The log still holds the first run, which reported 2 of 60D. A line starting with 0 could
    // therefore come from the second run alone, and a store without printers must not produce it.
    EXPECT_EQ(posicao(QStringLiteral("0 Registro(s) tipo 60D")), -1);
}

// A refused line is logged with its register's count and its block under
// the register's heading; the run goes on, the file is written (there was
// none before) and the run ends naming the refusals. A register 60 with a
// refusal reports no 60D or 60I count.
TEST_F(Geracao, LinhasRecusadasNoLogEOArquivoGravado) {
    exec("update c000004 set SUBSTITUTO_TRIBUTARIO = 'S' where CODIGO = '000001'");
    // XX is not a state, which refuses register 55. The other fields are there to appear in the
    // logged block, and the agreement number is left empty to show how a blank is printed.
    exec("insert into sintegra_gnre (Cod_Sintegra_GNRE, cnpj_subst, ie_subst, datahora_gnre, uf_subst, uf_favorecida, "
         "banco_gnre, agencia_gnre, nro_gnre, valor_gnre, data_vencimento, mes_ano_referencia, nro_convenio) values "
         "('7', '11444777000161', '110042490114', '2024-02-29 15:00', 'SP', 'XX', '001', '1234', 'G7', 15, "
         "'2024-03-10', '022024', '')");
    // The gross sale of -1 gets the register 60 line refused, the second of the two refusals
    // counted below.
    exec("insert into sintegra_reg60 (cod_sintegra_r60, data_emissao, nro_serie_eqp, modelo_doc, valor_venda_bruta) "
         "values ('3', '2024-02-10', 'BE01', '2D', -1)");
    conexao.confirmar();
    EXPECT_EQ(run.btgerarClick(opcoes(), QStringLiteral("000001")), FimGeracao::ComRecusas);
    EXPECT_TRUE(logou(QStringLiteral("2 registro(s) recusado(s) ficaram fora do arquivo."), CorLog::Vermelho));
    // Refusals are reported through the log and the result code, without a dialog.
    EXPECT_TRUE(roteiro->chamadas.empty());
    EXPECT_TRUE(logou(QStringLiteral("1 Registro(s) tipo 55 não gerado(s) por Erro\r Log de Erros: \r"
                                     "    Cod_Sintegra_GNRE: 7\r    CNPJ: 11444777000161\r    IE: 110042490114\r"
                                     "    Data_GNRE: 29/02/2024\r    UF Substituto: SP\r    UF Favorecida: XX\r"
                                     "    Banco: 001\r    Agencia: 1234\r    Nro GNRE: G7\r    Valor GNRE: 15\r"
                                     "    Vencimento: 10/03/2024\r    Mes/Ano: 022024\r    Nº Convenio: "),
                      CorLog::Vermelho));
    EXPECT_TRUE(logou(QStringLiteral("Registro 55, campo 5 (UF favorecida): UF inválida \"XX\""), CorLog::Vermelho));
    // The comparison stops after the row's code, so the remaining fields of the block are not
    // checked here. The heading must match letter for letter.
    EXPECT_GE(posicao(QStringLiteral("1 Registro(s) tipo 60 não gerado(s) por Erro\r RLog de Erros: \r"
                                     "    Cod_Sintegra_R60M: 3\r")),
              0);
    EXPECT_EQ(posicao(QStringLiteral("0 Registro(s) tipo 60D")), -1);
    EXPECT_TRUE(logou(QStringLiteral("2 Registro(s) não gerado(s) por Erro."), CorLog::Azul));
    EXPECT_EQ(run.totalRecusados(), 2);
    const QStringList linhas = teste::lerArquivoSintegra(arquivo);
    EXPECT_EQ(teste::conferirArquivoSintegra(linhas, QDate(2024, 2, 1), QDate(2024, 2, 29)), QString());
    // Registers 10, 11 and 90 remain. The checker above has already confirmed that the written
    // lines agree among themselves without the two refused ones.
    EXPECT_EQ(linhas.size(), 3);
}

}  // namespace

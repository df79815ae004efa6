/*
 * Checks client registration from the plain rules up to saving, changing and deleting rows in a
 * test database. The rule tests need no connection, while the others take a code with novoCliente,
 * fill in the record, hand it to gravarCliente and then read the result back, often through
 * another connection so that only committed work counts. A change passes the row as it was read
 * earlier, which lets the save notice that another desk altered it, whereas an insert passes
 * core::linhaNova. Refused and failed saves are followed by queries on the client, contact, audit
 * and log tables.
 */
#include "cadastros/cliente.h"
#include "core/cadastro.h"
#include "cadastros/erro.h"
#include "cadastro_banco.h"
#include "support/registro_alterado.h"

#include <functional>
#include <gtest/gtest.h>

using cadastros::Cliente;

namespace {

class ClienteBanco : public teste::CadastroBanco {
protected:
    // The base class name is spelled out because this overload without arguments hides the one
    // that takes a key. The key 000007 is the counter that novoCliente advances for client codes.
    qint64 sequencia() { return CadastroBanco::sequencia(QStringLiteral("000007")); }
    // Takes a new client code on every call, saved or not, and adds values that pass the save's
    // checks on state and name. The e-mail has capitals on purpose, so that a saved client shows
    // the change to lower case.
    Cliente clienteNovo(const QString& nome) {
        Cliente c = cadastros::novoCliente(econexao2, operador);
        c.NOME = nome;
        c.UF = QStringLiteral("SP");
        c.TELEFONE1 = QStringLiteral("(11)3333-4444");
        c.CELULAR = QStringLiteral("(11)98888-7777");
        c.EMAIL = QStringLiteral("Joao@Exemplo.com");
        return c;
    }
};

// Codes 0 and 6 lie just outside the range 1 to 5 and must give an empty text on both the screen
// and the report, not an error.
TEST(ClienteRegras, TextosDaSituacao) {
    const struct {
        int situacao;
        const char* tela;
        const char* relatorio;
    } casos[] = {{1, "CADASTRO APROVADO", "APROVADO"},
                 {2, "CADASTRO EM OBSERVAÇÃO", "EM OBERVAÇÃO"},
                 {3, "CADASTRO BLOQUEADO", "BLOQUEADO"},
                 {4, "INATIVO", "INATIVO"},
                 {5, "SPC", "SPC"},
                 {0, "", ""},
                 {6, "", ""}};
    for (const auto& c : casos) {
        EXPECT_EQ(cadastros::situacaoTela(c.situacao), QString::fromUtf8(c.tela)) << c.situacao;
        EXPECT_EQ(cadastros::situacaoRelatorio(c.situacao), QString::fromUtf8(c.relatorio)) << c.situacao;
    }
}

TEST(ClienteRegras, ListasFixas) {
    EXPECT_EQ(cadastros::listaUF().size(), 28);
    // Positions are checked as well as sizes, so inserting or moving an entry ahead of EX fails
    // here even if the total stays at 28.
    EXPECT_EQ(cadastros::listaUF().indexOf(QStringLiteral("EX")), 8);
    EXPECT_EQ(cadastros::listaUF().last(), QStringLiteral("TO"));
    EXPECT_EQ(cadastros::listaRgEstado().size(), 28);
    EXPECT_EQ(cadastros::listaRgEstado().last(), QStringLiteral("FN"));
    // mid(27) returns everything from index 27 to the end, so this one comparison fixes the last
    // two entries and a total of 29. EX comes last here, unlike in listaUF, where it has index 8.
    EXPECT_EQ(cadastros::listaUFResponsavel().mid(27), (QStringList{QStringLiteral("FN"), QStringLiteral("EX")}));
    const QStringList& orgaos = cadastros::listaRgOrgao();
    EXPECT_EQ(orgaos.size(), 45);
    // SSP and IFP each appear twice among the 45 entries. Removing repeats would shorten the list
    // and shift the positions after them.
    EXPECT_EQ(orgaos.count(QStringLiteral("SSP")), 2);
    EXPECT_EQ(orgaos.count(QStringLiteral("IFP")), 2);
    EXPECT_EQ(orgaos.last(), QStringLiteral("OUT"));
    EXPECT_EQ(cadastros::listaEstadoCivil().size(), 5);
    EXPECT_EQ(cadastros::listaParentesco().size(), 14);
}

// Type 2 is checked as a CNPJ and type 1 as a CPF. Bare input comes back with its punctuation,
// partly punctuated input comes back as typed, and an empty CPF is accepted. For the CPF 529982247
// the weighted sums are 295 and 347, which give the check digits 2 and 5, so the ending 25 passes
// and 26 is refused. A valid CNPJ given as type 1 is refused too.
TEST(ClienteRegras, DocumentoValidadoEFormatado) {
    const struct {
        int tipo;
        const char* digitado;
        const char* gravado;  // nullptr: refused with `erro`
        const char* erro;
    } casos[] = {
        {2, "11222333000181", "11.222.333/0001-81", nullptr},
        {2, "11.222.333/0001-81", "11.222.333/0001-81", nullptr},
        {2, "11222333/000181", "11222333/000181", nullptr},  // typed with "/" stays as typed
        {2, "12ABC34501DE35", "12.ABC.345/01DE-35", nullptr},
        {2, "11222333000182", nullptr, "CNPJ Inválido!"},
        {1, "52998224725", "529.982.247-25", nullptr},
        {1, "529982247-25", "529982247-25", nullptr},
        {1, "52998224726", nullptr, "CPF Inválido!"},
        {1, "11222333000181", nullptr, "CPF Inválido!"},
        {1, "", "", nullptr},
    };
    for (const auto& c : casos) {
        if (c.gravado) {
            EXPECT_EQ(cadastros::documentoCliente(c.tipo, QString::fromUtf8(c.digitado)), QString::fromUtf8(c.gravado))
                << c.digitado;
        } else {
            // A call that returns normally falls through to ADD_FAILURE, so a missing refusal is
            // reported with the typed value instead of passing unnoticed.
            try {
                cadastros::documentoCliente(c.tipo, QString::fromUtf8(c.digitado));
                ADD_FAILURE() << c.digitado;
            } catch (const cadastros::ErroCadastro& e) {
                EXPECT_EQ(e.texto(), QString::fromUtf8(c.erro)) << c.digitado;
                // The field is CPF for both types, including the refused CNPJ, because it names
                // the record's column and not the kind of document.
                EXPECT_EQ(e.campo(), QStringLiteral("CPF"));
            }
        }
    }
}

TEST_F(ClienteBanco, TabelaTemAsColunasNaOrdemDoRegistro) {
    // Firebird keeps a column's position in RDB$RELATION_FIELDS and its length in RDB$FIELDS,
    // hence the join. The name is trimmed because system names can come padded with blanks, and
    // C000007 is in capitals because unquoted names are stored that way.
    const QList<QStringList> l = linhas(QStringLiteral(
        "select trim(rf.RDB$FIELD_NAME), f.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS rf join RDB$FIELDS f on "
        "f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE where rf.RDB$RELATION_NAME = 'C000007' order by rf.RDB$FIELD_POSITION"));
    QStringList nomes;
    QMap<QString, int> largura;
    for (const QStringList& c : l) {
        nomes << c[0];
        largura[c[0]] = c[1].toInt();
    }
    // Compares names and order together: a column added to the table but not to colunasCliente(),
    // or put in another position, fails here.
    EXPECT_EQ(nomes, cadastros::colunasCliente());
    ASSERT_EQ(nomes.size(), 85);
    const QList<QPair<const char*, int>> larguras{{"CODIGO", 6},   {"NOME", 80},    {"CPF", 18},       {"TELEFONE1", 20},
                                                  {"NASCIMENTO", 10}, {"IBGE", 5},  {"RESP2_CEP", 15}, {"CONDPGTO", 100},
                                                  {"EMAIL2", 200}, {"CORRESP_COMPLEMENTO", 40}};
    // A column missing from the map yields 0, which differs from every width listed, so a renamed
    // column fails with its name in the message.
    for (const auto& [coluna, n] : larguras)
        EXPECT_EQ(largura.value(QLatin1String(coluna)), n) << coluna;
}

TEST_F(ClienteBanco, IncluirGravaClienteContatoAuditoriaELogNumaSoConfirmacao) {
    Cliente c = clienteNovo(QStringLiteral("joão da silva"));
    EXPECT_EQ(c.CODIGO, QStringLiteral("000001"));
    c.TIPO = 2;
    c.NASCIMENTO = QString();
    // The first flag marks an insert and the second asks for a contact row to be created from the
    // client. The connections are passed together because the save touches the client, contact,
    // audit and log tables.
    cadastros::gravarCliente(conexoes(), c, true, true, operador, core::linhaNova);

    const auto lido = cadastros::lerCliente(econexao2, QStringLiteral("000001"));
    // Stops the test when nothing was read, since the lines below dereference the result.
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->NOME, QStringLiteral("JOÃO DA SILVA"));
    EXPECT_EQ(lido->EMAIL, QStringLiteral("joao@exemplo.com"));
    EXPECT_EQ(lido->TIPO, 2);
    EXPECT_EQ(lido->SITUACAO, 1);
    // The birth date was set to a null string before the save, yet it is stored as the blank date
    // mask, with spaces where the digits go. OBS5, which was never filled in, stays null.
    EXPECT_EQ(lido->NASCIMENTO, QStringLiteral("  /  /    "));
    EXPECT_EQ(lido->CODUSUARIO, QStringLiteral("000002"));
    EXPECT_EQ(lido->DATA_CADASTRO.date(), QDate::currentDate());
    EXPECT_TRUE(lido->OBS5.isNull());

    // The contact copies the name and e-mail as they were saved, already in upper and lower case,
    // not as they were typed. There must be exactly one row.
    EXPECT_EQ(linhas(QStringLiteral("select NOME, TELEFONE1, TELEFONE2, CELULAR, EMAIL, TIPO, TIPOI from c000034")),
              (QList<QStringList>{{QStringLiteral("JOÃO DA SILVA"), QStringLiteral("(11)3333-4444"), QString(),
                                   QStringLiteral("(11)98888-7777"), QStringLiteral("joao@exemplo.com"),
                                   QStringLiteral("CLIENTE"), QStringLiteral("1")}}));
    EXPECT_EQ(linhas(QStringLiteral("select CODUSUARIO, TABELA, CODREGISTRO, FUNCAO, HISTORICO from c000101")),
              (QList<QStringList>{{QStringLiteral("000002"), QStringLiteral("CLIENTE"), QStringLiteral("000001"),
                                   QStringLiteral("INCLUIU"), QStringLiteral("JOÃO DA SILVA")}}));
    // The log identifies the operator by the number 7, while the audit row above uses the code
    // 000002. Both come from the same Operador. Level 1 goes with an insert, 2 with a change and 3
    // with a deletion.
    EXPECT_EQ(linhas(QStringLiteral("select UCIdUser, UCMsg, UCNivel from UCLog")),
              (QList<QStringList>{{QStringLiteral("7"), QStringLiteral("Incluiu Cliente - JOÃO DA SILVA"),
                                   QStringLiteral("1")}}));
}

TEST_F(ClienteBanco, AlterarGuardaColunasNaoEditadasENaoCriaContato) {
    Cliente c = clienteNovo(QStringLiteral("ANA"));
    // These three columns are set once and not touched by the later edit. They must come through
    // it unchanged: 750 cents, the note, and the text with its line break.
    c.TAXA_ENTREGA = core::Moeda::deCentavos(750);
    c.OBS6 = QStringLiteral("GUARDADA");
    c.HISTORICO = QStringLiteral("linha 1\nlinha 2");
    cadastros::gravarCliente(conexoes(), c, true, false, operador, core::linhaNova);
    // With the contact flag false the insert leaves the contact table empty, so a row found after
    // the change below could only come from that change.
    EXPECT_TRUE(linhas(QStringLiteral("select CODIGO from c000034")).isEmpty());

    const Cliente lidoAntes = *cadastros::lerCliente(principal, c.CODIGO);
    Cliente a = lidoAntes;
    a.ENDERECO = QStringLiteral("RUA NOVA");
    a.SITUACAO = 3;
    // lidoAntes stays as it was read and serves as the point of comparison, while the edited copy
    // carries the new values. The contact flag is true here, yet a change must not create a
    // contact.
    cadastros::gravarCliente(conexoes(), a, false, true, operador, &lidoAntes);

    const auto lido = cadastros::lerCliente(econexao2, c.CODIGO);
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->ENDERECO, QStringLiteral("RUA NOVA"));
    EXPECT_EQ(lido->SITUACAO, 3);
    EXPECT_EQ(lido->TAXA_ENTREGA, core::Moeda::deCentavos(750));
    EXPECT_EQ(lido->OBS6, QStringLiteral("GUARDADA"));
    EXPECT_EQ(lido->HISTORICO, QStringLiteral("linha 1\nlinha 2"));
    EXPECT_TRUE(linhas(QStringLiteral("select CODIGO from c000034")).isEmpty());
    // Sorting by FUNCAO makes the result independent of the order in which the rows were written,
    // so ALTEROU comes before INCLUIU although it happened later.
    EXPECT_EQ(linhas(QStringLiteral("select FUNCAO from c000101 order by FUNCAO")),
              (QList<QStringList>{{QStringLiteral("ALTEROU")}, {QStringLiteral("INCLUIU")}}));
    EXPECT_EQ(linhas(QStringLiteral("select UCMsg, UCNivel from UCLog where UCMsg starting with 'Alterou'")),
              (QList<QStringList>{{QStringLiteral("Alterou Cliente - ANA"), QStringLiteral("2")}}));
}

// The first case leaves both state and name blank and expects the state message, which proves that
// the state is checked first. SS is filled in but is not a known state, and a name of two spaces
// counts as blank.
TEST_F(ClienteBanco, GravarRecusaEstadoAntesDoNomeSemEscreverNada) {
    const struct {
        const char* uf;
        const char* nome;
        const char* texto;
        const char* campo;
    } casos[] = {{"", "", "Favor informar um Estado válido para este cliente!", "UF"},
                 {"SS", "X", "Unidade de Federação Inválida...", "UF"},
                 {"SP", "  ", "Favor informar um nome válido para este cliente!", "NOME"}};
    for (const auto& caso : casos) {
        Cliente c = cadastros::novoCliente(econexao2, operador);
        c.UF = QString::fromUtf8(caso.uf);
        c.NOME = QString::fromUtf8(caso.nome);
        try {
            cadastros::gravarCliente(conexoes(), c, true, true, operador, core::linhaNova);
            ADD_FAILURE() << caso.texto;
        } catch (const cadastros::ErroCadastro& e) {
            EXPECT_EQ(e.texto(), QString::fromUtf8(caso.texto));
            EXPECT_EQ(e.titulo(), QStringLiteral("Atenção"));
            EXPECT_EQ(e.campo(), QLatin1String(caso.campo));
        }
    }
    // Runs after all three refusals, so a row left by any of them in the client, contact, audit or
    // log table shows up here.
    for (const char* tabela : {"c000007", "c000034", "c000101", "UCLog"})
        EXPECT_TRUE(linhas(QStringLiteral("select 1 from %1").arg(QLatin1String(tabela))).isEmpty()) << tabela;
}

TEST_F(ClienteBanco, GravacaoQueFalhaNaoDeixaClienteContatoNemAuditoria) {
    Cliente c = clienteNovo(QStringLiteral("PRIMEIRO"));
    // The first client is saved without a contact, so the contact table must still be empty after
    // the second save, which does ask for one.
    cadastros::gravarCliente(conexoes(), c, true, false, operador, core::linhaNova);
    Cliente repetido = clienteNovo(QStringLiteral("SEGUNDO"));
    repetido.CODIGO = c.CODIGO;  // the key is taken
    // The repeated key is found by the database and not by the registration checks, hence db::Erro
    // instead of ErroCadastro. The client row has to fail before any contact or audit row is
    // written.
    EXPECT_THROW(cadastros::gravarCliente(conexoes(), repetido, true, true, operador, core::linhaNova), db::Erro);
    EXPECT_EQ(linhas(QStringLiteral("select NOME from c000007")), (QList<QStringList>{{QStringLiteral("PRIMEIRO")}}));
    EXPECT_TRUE(linhas(QStringLiteral("select 1 from c000034")).isEmpty());
    EXPECT_EQ(linhas(QStringLiteral("select HISTORICO from c000101")), (QList<QStringList>{{QStringLiteral("PRIMEIRO")}}));
    // The main connection is left usable.
    EXPECT_TRUE(cadastros::lerCliente(principal, c.CODIGO));
}

// Log, contact and audit rows commit on their own connections at once: they
// must follow a client row that was committed, never a save that failed.
TEST_F(ClienteBanco, FalhasNaoDeixamLogContatoNemAuditoria) {
    Cliente existente = clienteNovo(QStringLiteral("EXISTENTE"));
    existente.ENDERECO = QStringLiteral("RUA A");
    cadastros::gravarCliente(conexoes(), existente, true, false, operador, core::linhaNova);
    // Gathers log messages, audit functions and contact names into one sorted list, so a single
    // comparison before and after a failure covers all three tables.
    const auto logs = [&] {
        return linhas(QStringLiteral("select UCMsg from UCLog union all select FUNCAO from c000101 "
                                     "union all select NOME from c000034 order by 1"));
    };
    const QList<QStringList> antes = logs();
    ASSERT_EQ(antes.size(), 2);  // the insert of EXISTENTE: UCLog and audit row

    // another desk holds the row with a change not yet committed
    db::Conexao outraMesa(db::Modo::Explicito);
    // The connection is in explicit mode, so the update below stays pending and keeps the row held
    // until desfazer(). Releasing it before the loop ends would let the change and the deletion go
    // through.
    outraMesa.abrir(banco.parametros());
    db::Consulta(outraMesa, QStringLiteral("update c000007 set OBS1 = 'OUTRA MESA' where CODIGO = :C"))
        .param(QStringLiteral("C"), existente.CODIGO)
        .executar();

    // The cases fail for different reasons: a name of 81 letters exceeds the 80 characters of
    // NOME, and the other two meet the row held by the other desk. The deletion is given a
    // permission function that says yes, so permission cannot be what stops it.
    const struct {
        const char* caso;
        std::function<void()> acao;
    } falhas[] = {
        {"nome de 81 letras",
         [&] {
             Cliente c = clienteNovo(QString(81, QLatin1Char('A')));
             cadastros::gravarCliente(conexoes(), c, true, true, operador, core::linhaNova);
         }},
        {"alteração de linha presa por outra mesa",
         [&] {
             Cliente c = existente;
             c.ENDERECO = QStringLiteral("RUA B");
             cadastros::gravarCliente(conexoes(), c, false, false, operador, core::linhaNova);
         }},
        {"exclusão de linha presa por outra mesa",
         [&] {
             cadastros::excluirCliente(conexoes(), existente.CODIGO, operador, [](const QString&, int) { return true; });
         }},
    };
    for (const auto& f : falhas) {
        // The exception type is left open because the causes differ. What matters is that each
        // action throws and that the three tables still match the snapshot.
        EXPECT_ANY_THROW(f.acao()) << f.caso;
        EXPECT_EQ(logs(), antes) << f.caso;
    }
    outraMesa.desfazer();
    // After the other desk rolls back, the client must still exist with RUA A, so neither the
    // failed change nor the failed deletion took effect later.
    EXPECT_EQ(linhas(QStringLiteral("select NOME, ENDERECO from c000007")),
              (QList<QStringList>{{QStringLiteral("EXISTENTE"), QStringLiteral("RUA A")}}));
}

// Two workstations edit the same client: the second save is refused instead
// of overwriting what the first saved.
TEST_F(ClienteBanco, AlteracaoSobreLinhaMudadaEmOutroTerminalERecusada) {
    // Setting NOME to itself rewrites the row without changing a value, and the save must still go
    // through: the comparison is about contents, not about whether somebody wrote. A real change
    // or a deletion refuses it.
    const struct {
        const char* caso;
        const char* outroTerminal;  // committed after this screen read the row
        bool recusada;
    } casos[] = {
        {"ninguém mexeu", nullptr, false},
        {"outro alterou", "update c000007 set TELEFONE1 = '(11)2222-0000' where CODIGO = :C", true},
        {"outro gravou os mesmos valores", "update c000007 set NOME = NOME where CODIGO = :C", false},
        {"outro excluiu", "delete from c000007 where CODIGO = :C", true},
    };
    for (const auto& caso : casos) {
        // Each case works on its own client with a new code, which keeps the rows of earlier cases
        // out of the checks.
        Cliente c = clienteNovo(QStringLiteral("CLIENTE"));
        c.ENDERECO = QStringLiteral("RUA A");
        cadastros::gravarCliente(conexoes(), c, true, false, operador, core::linhaNova);
        const Cliente lido = *cadastros::lerCliente(principal, c.CODIGO);
        // econexao2 commits by itself, so the other terminal's work is already in place between
        // the read above and the save below.
        if (caso.outroTerminal)
            db::Consulta(econexao2, QString::fromUtf8(caso.outroTerminal)).param(QStringLiteral("C"), c.CODIGO).executar();

        Cliente editado = lido;
        editado.ENDERECO = QStringLiteral("RUA EDITADA");
        if (caso.recusada) {
            EXPECT_THROW(cadastros::gravarCliente(conexoes(), editado, false, false, operador, &lido),
                         core::RegistroAlterado)
                << caso.caso;
        } else {
            cadastros::gravarCliente(conexoes(), editado, false, false, operador, &lido);
        }
        const auto agora = cadastros::lerCliente(econexao2, c.CODIGO);
        const QString esperado = caso.recusada ? QStringLiteral("RUA A") : QStringLiteral("RUA EDITADA");
        // In the deletion case there is no row left to read, so the address is compared only when
        // one is found.
        if (agora) {
            EXPECT_EQ(agora->ENDERECO, esperado) << caso.caso;
        }
        // Filtering by the client's code leaves out audit rows from earlier cases. A refused save
        // must leave no ALTEROU row and an accepted one exactly one.
        EXPECT_EQ(linhas(QStringLiteral("select 1 from c000101 where FUNCAO = 'ALTEROU' and CODREGISTRO = '%1'")
                             .arg(c.CODIGO))
                      .size(),
                  caso.recusada ? 0 : 1)
            << caso.caso;
    }
}

TEST_F(ClienteBanco, CancelarNovoDevolveOCodigo) {
    // Takes one code first, so that the value kept in antes is that of a counter already in use.
    // The second code must then raise it by one, and giving it back must lower it by one.
    cadastros::novoCliente(econexao2, operador);
    const qint64 antes = sequencia();
    const Cliente c = cadastros::novoCliente(econexao2, operador, QStringLiteral("529.982.247-25"));
    EXPECT_EQ(c.CPF, QStringLiteral("529.982.247-25"));
    EXPECT_EQ(sequencia(), antes + 1);
    EXPECT_TRUE(core::devolverCodigoCancelado(econexao2, QStringLiteral("000007"), c.CODIGO));
    EXPECT_EQ(sequencia(), antes);
}

TEST_F(ClienteBanco, ExcluirPedeLiberacaoERecusaClienteComMovimento) {
    Cliente comParcela = clienteNovo(QStringLiteral("COM PARCELA"));
    cadastros::gravarCliente(conexoes(), comParcela, true, false, operador, core::linhaNova);
    Cliente comVenda = clienteNovo(QStringLiteral("COM VENDA"));
    cadastros::gravarCliente(conexoes(), comVenda, true, false, operador, core::linhaNova);
    Cliente livre = clienteNovo(QStringLiteral("LIVRE"));
    cadastros::gravarCliente(conexoes(), livre, true, false, operador, core::linhaNova);
    {
        db::Consulta p(econexao2, QStringLiteral("insert into c000049 (CODIGO, CODCLIENTE, SITUACAO) values "
                                                 "('000001/01', :C, 2)"));
        p.param(QStringLiteral("C"), comParcela.CODIGO).executar();
        db::Consulta v(econexao2, QStringLiteral("insert into c000048 (CODIGO, CODCLIENTE) values ('000001', :C)"));
        v.param(QStringLiteral("C"), comVenda.CODIGO).executar();
    }
    QStringList pedidos;
    // Records each request as the function text followed by its level, so a request for "Excluir
    // cliente" at level 4 is kept as "Excluir cliente4".
    auto libera = [&](const QString& f, int n) {
        pedidos << f + QString::number(n);
        return true;
    };
    // The client without movements is refused solely for lack of permission. The other two have
    // permission, so their refusals come from the instalment and the sale inserted above.
    const struct {
        QString codigo;
        bool liberado;
        const char* texto;
        const char* titulo;
    } recusas[] = {
        {livre.CODIGO, false, "Acesso não permitido!", "Erro!"},
        {comParcela.CODIGO, true,
         "Este cliente possue movimento de parcelas (contas a receber/recebidas) em seu nome! Impossível excluir!", "Erro"},
        {comVenda.CODIGO, true, "Este cliente possue movimento de vendas em seu nome! Impossível excluir!", "Erro"},
    };
    for (const auto& r : recusas) {
        try {
            // The cast gives both branches of the conditional a common type. Two different
            // lambdas, one of them with captures, would not compile there.
            cadastros::excluirCliente(conexoes(), r.codigo, operador,
                                      r.liberado ? cadastros::Autentica(libera) : [](const QString&, int) { return false; });
            ADD_FAILURE() << r.texto;
        } catch (const cadastros::ErroCadastro& e) {
            EXPECT_EQ(e.texto(), QString::fromUtf8(r.texto));
            EXPECT_EQ(e.titulo(), QString::fromUtf8(r.titulo));
        }
    }
    // The same client that was refused without permission is now deleted, which also shows that
    // the earlier refusal left it in place.
    cadastros::excluirCliente(conexoes(), livre.CODIGO, operador, libera);
    EXPECT_EQ(pedidos.last(), QStringLiteral("Excluir cliente4"));
    EXPECT_EQ(linhas(QStringLiteral("select NOME from c000007 order by CODIGO")),
              (QList<QStringList>{{QStringLiteral("COM PARCELA")}, {QStringLiteral("COM VENDA")}}));
    // The audit row keeps the code and name of a client that no longer exists, so the name has to
    // be obtained before the row is deleted.
    EXPECT_EQ(linhas(QStringLiteral("select CODREGISTRO, HISTORICO from c000101 where FUNCAO = 'EXCLUIU'")),
              (QList<QStringList>{{livre.CODIGO, QStringLiteral("LIVRE")}}));
    EXPECT_EQ(linhas(QStringLiteral("select UCMsg, UCNivel from UCLog where UCNivel = 3")),
              (QList<QStringList>{{QStringLiteral("Excluiu Cliente - LIVRE"), QStringLiteral("3")}}));
}

TEST_F(ClienteBanco, DuplicadosPorDocumentoExatoEPorNome) {
    Cliente c = clienteNovo(QStringLiteral("MARIA SOUZA"));
    c.ENDERECO = QStringLiteral("RUA A");
    c.CPF = QStringLiteral("529.982.247-25");
    cadastros::gravarCliente(conexoes(), c, true, false, operador, core::linhaNova);

    EXPECT_EQ(cadastros::clientePorDocumento(principal, QStringLiteral("529.982.247-25"))->CODIGO, c.CODIGO);
    // The search compares the stored text exactly, so the same number without punctuation finds
    // nothing. In the next check the quote is part of the value searched for and must not widen
    // the condition.
    EXPECT_FALSE(cadastros::clientePorDocumento(principal, QStringLiteral("52998224725")));
    EXPECT_FALSE(cadastros::clientePorDocumento(principal, QStringLiteral("529.982.247-25' or ''='")));

    // The last argument is the code to leave out of the search. With 000099 the saved client is
    // found despite the lower case, while with its own code, further down, a client is not its own
    // duplicate.
    const auto outro = cadastros::clienteComMesmoNome(principal, QStringLiteral("maria souza"), QStringLiteral("000099"));
    ASSERT_TRUE(outro);
    EXPECT_EQ(cadastros::perguntaNomeDuplicado(*outro),
              QStringLiteral("Existe um cliente cadastrado com este nome!\n%1 - MARIA SOUZA\nEndereço: RUA A!\n"
                             "Deseja prosseguir?")
                  .arg(c.CODIGO));
    EXPECT_FALSE(cadastros::clienteComMesmoNome(principal, QStringLiteral("MARIA SOUZA"), c.CODIGO));

    // the column's width is in characters: fifty emoji are a name that fits
    Cliente e = clienteNovo(QString(QStringLiteral("😀")).repeated(50));
    // Each emoji takes two UTF-16 units, so this name has a QString size of 100 but only 50
    // characters. A length check based on size() would refuse it against the limit of 80.
    cadastros::gravarCliente(conexoes(), e, true, false, operador, core::linhaNova);
    const auto mesmo = cadastros::clienteComMesmoNome(principal, e.NOME, QStringLiteral("000099"));
    ASSERT_TRUE(mesmo);
    EXPECT_EQ(mesmo->CODIGO, e.CODIGO);
}

TEST_F(ClienteBanco, AutorizadosEmMaiusculasPorNome) {
    cadastros::Autorizado b{0, {}, QStringLiteral("beatriz"), QStringLiteral("FILHO(A)"), QStringLiteral("1234")};
    cadastros::Autorizado a{0, {}, QStringLiteral("antônio"), QStringLiteral("PAI"), {}};
    // beatriz is saved before antônio, so the order expected below comes from sorting by name and
    // not from the order of the inserts.
    cadastros::gravarAutorizado(principal, QStringLiteral("000001"), b, core::linhaNova);
    cadastros::gravarAutorizado(principal, QStringLiteral("000001"), a, core::linhaNova);
    cadastros::Autorizado outro{0, {}, QStringLiteral("OUTRO"), {}, {}};
    cadastros::gravarAutorizado(principal, QStringLiteral("000002"), outro, core::linhaNova);
    // Both records started with ID 0, so different values show that the save writes the new ID
    // back into the object it receives. The change and the deletion below rely on it.
    EXPECT_NE(a.ID, b.ID);

    QList<cadastros::Autorizado> l = cadastros::lerAutorizados(econexao2, QStringLiteral("000001"));
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].NOME, QStringLiteral("ANTÔNIO"));
    EXPECT_EQ(l[1].NOME, QStringLiteral("BEATRIZ"));
    EXPECT_EQ(l[1].PARENTESCO, QStringLiteral("FILHO(A)"));

    const cadastros::Autorizado lidoB = l[1];
    b.TELEFONE = QStringLiteral("9999");
    // The row as read back is the point of comparison for the change, and b carries the new
    // telephone.
    cadastros::gravarAutorizado(principal, QStringLiteral("000001"), b, &lidoB);
    cadastros::excluirAutorizado(principal, a.ID);
    l = cadastros::lerAutorizados(econexao2, QStringLiteral("000001"));
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l[0].TELEFONE, QStringLiteral("9999"));
}

}  // namespace

namespace {

// Desk B read the client's authorised persons, desk A then changed or
// deleted one: B's change of that row is refused and A's work stays.
TEST_F(ClienteBanco, AutorizadoAlteradoEmOutraMesaRecusaAGravacao) {
    db::Conexao a{db::Modo::Explicito};
    a.abrir(banco.parametros());
    cadastros::Autorizado pessoa{0, {}, QStringLiteral("BEATRIZ"), QStringLiteral("FILHO(A)"), QStringLiteral("1234")};
    // Must run before the case is built: the save fills in pessoa.ID, which the deletion and the
    // query below use.
    cadastros::gravarAutorizado(a, QStringLiteral("000001"), pessoa, core::linhaNova);
    // Confirms after reading so that the connection keeps no transaction open while the other desk
    // works. value(0) gives a default record when the list is empty, instead of an invalid access.
    const auto lerEm = [](db::Conexao& cx) {
        const cadastros::Autorizado l = cadastros::lerAutorizados(cx, QStringLiteral("000001")).value(0);
        cx.confirmar();
        return l;
    };
    const teste::RegistroDeDuasMesas caso{
        "autorizado",
        [&] {
            // Works in two steps: the read happens now and the returned function saves later,
            // leaving room for desk A in between. The row is captured by value because the local
            // variable is gone by the time the function runs.
            const cadastros::Autorizado lido = lerEm(principal);
            return std::function<void()>([this, lido] {
                cadastros::Autorizado b = lido;
                b.PARENTESCO = QStringLiteral("NETO(A)");
                cadastros::gravarAutorizado(principal, QStringLiteral("000001"), b, &lido);
            });
        },
        [&] {
            const cadastros::Autorizado lido = lerEm(a);
            cadastros::Autorizado m = lido;
            m.TELEFONE = QStringLiteral("5555");
            cadastros::gravarAutorizado(a, QStringLiteral("000001"), m, &lido);
        },
        [&] { cadastros::excluirAutorizado(a, pessoa.ID); },
        [&] {
            // Looks at TELEFONE because desk A changes it and desk B does not. If B's save went
            // through with its old copy, 1234 would replace 5555.
            return teste::valorEmOutraMesa(banco.parametros(),
                                           QStringLiteral("select TELEFONE from c000070 where ID = %1").arg(pessoa.ID));
        },
        [] {}, std::nullopt,
        [&] {
            cadastros::Autorizado b = pessoa;
            b.PARENTESCO = QStringLiteral("NETO(A)");
            cadastros::gravarAutorizado(principal, QStringLiteral("000001"), b, core::linhaNova);
        }};
    teste::conferirRegistroDeDuasMesas(caso);
}

TEST_F(ClienteBanco, DadosQueATelaMostraAoLadoDoCliente) {
    // The rows go in through the connection that commits by itself, so principal can read them.
    // The settings are an update, not an insert, and therefore need the row of c000001 to exist
    // already.
    for (const char* sql :
         {"insert into c000005 (CODIGO, REGIAO) values ('000001', 'CENTRO')",
          "insert into c000008 (CODIGO, NOME, FUNCAO) values ('000001', 'PEDRO', 'vendedor')",
          "insert into c000008 (CODIGO, NOME, FUNCAO) values ('000002', 'PAULO', 'TECNICO')",
          "insert into c000071 (CODIGO, NOME) values ('000001', 'SINDICATO')",
          "insert into c000015 (CODIGO, CONDPGTO, PARCELAS) values ('000002', '30/60', 2)",
          "insert into c000015 (CODIGO, CONDPGTO, PARCELAS) values ('000001', 'A VISTA', 1)",
          "insert into c000011 (CODIGO, SERVICO) values ('000001', 'REVISAO')",
          "insert into servicos_periodicos (ID, CODCLIENTE, CODSERVICO, CODTECNICO, MARCA, ULTIMA_MANUTENCAO, PERIODO, "
          "STATUS) values (1, '000002', '000001', '000002', 'ARNO', '2026-01-30', 30, 'A')",
          "update c000001 set CLIENTE_PEDE_CPF = 0, CONTASRECEBER_CARENCIA = 5, CONTASRECEBER_TAXAJUROS = 1, "
          "CONTASRECEBER_MULTA = 2"}) {
        db::Consulta q(econexao2, QString::fromUtf8(sql));
        q.executar();
    }
    Cliente b = clienteNovo(QStringLiteral("BRUNO"));
    b.CODVENDEDOR = QStringLiteral("000001");
    b.CODREGIAO = QStringLiteral("000001");
    b.CODCONVENIO = QStringLiteral("000001");
    cadastros::gravarCliente(conexoes(), b, true, false, operador, core::linhaNova);
    Cliente a = clienteNovo(QStringLiteral("ALICE"));
    cadastros::gravarCliente(conexoes(), a, true, false, operador, core::linhaNova);

    // BRUNO was saved first and has the lower code, yet ALICE comes first: the codes are listed by
    // client name.
    EXPECT_EQ(cadastros::codigosClientes(principal), (QStringList{a.CODIGO, b.CODIGO}));
    const cadastros::NomesCliente n = cadastros::nomesCliente(principal, b);
    EXPECT_EQ(n.vendedor, QStringLiteral("PEDRO"));
    EXPECT_EQ(n.regiao, QStringLiteral("CENTRO"));
    EXPECT_EQ(n.convenio, QStringLiteral("SINDICATO"));
    EXPECT_EQ(cadastros::nomePorCodigo(principal, cadastros::CodigoCliente::Vendedor, QStringLiteral("000001")),
              QStringLiteral("PEDRO"));
    // Code 000002 exists, but as a TECNICO, so it is no salesperson. PEDRO is found even though
    // his function is stored in lower case. A code of seven characters is not cut down to match
    // 000001.
    EXPECT_FALSE(cadastros::nomePorCodigo(principal, cadastros::CodigoCliente::Vendedor, QStringLiteral("000002")));
    EXPECT_FALSE(cadastros::nomePorCodigo(principal, cadastros::CodigoCliente::Regiao, QStringLiteral("0000001")));
    // The result follows neither the order of insertion nor that of the text, where 30/60 would
    // come before A VISTA.
    EXPECT_EQ(cadastros::condicoesPagamento(principal), (QStringList{QStringLiteral("A VISTA"), QStringLiteral("30/60")}));

    const cadastros::ConfiguracaoCliente cfg = cadastros::configuracaoCliente(principal);
    EXPECT_FALSE(cfg.pedeCpf);
    EXPECT_EQ(cfg.carencia, 5);
    EXPECT_EQ(cfg.taxaJuros, 1.0);
    EXPECT_EQ(cfg.multa, 2.0);

    const auto servicos = cadastros::servicosPeriodicos(principal, QStringLiteral("000002"));
    ASSERT_EQ(servicos.size(), 1);
    EXPECT_EQ(servicos[0].servico, QStringLiteral("REVISAO"));
    EXPECT_EQ(servicos[0].tecnico, QStringLiteral("PAULO"));
    // The period is counted in days: 30 days after 30 January 2026 is 1 March, since that February
    // has 28 days.
    EXPECT_EQ(servicos[0].proxima, QDate(2026, 3, 1));
}

}  // namespace

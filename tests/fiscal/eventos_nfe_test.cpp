/*
 * Drives the invoice events (correction letter, voiding of a number, cancellation) against a test
 * database and a local server that answers as the tax authority. A test first registers the
 * answers, then calls the command, then compares the returned result, the XML bodies the server
 * received and the rows read through a fresh connection. Before a test runs, the fixture prepares
 * the store, points the component at the server and has one note accepted, which the tests share
 * through codigo and nota. Refusals made locally are checked by the server having received
 * nothing, so they have to come before the first send of a test.
 */
#include "fiscal/eventos_nfe.h"

#include "support/eventos_nfe_teste.h"
#include "support/banco_teste.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The literals here are UTF-8. Read as Latin-1, an accented letter would become two characters,
// and the comparisons with server text and stored columns would fail.
QString u(const char* t) { return QString::fromUtf8(t); }

// A fixed clock handed to the commands, so that what derives from it can be written out. The batch
// number is year, month, day, hour and minute, two digits each: 26 03 05 14 07 gives 2603051407,
// and the 31 seconds are dropped.
const QDateTime kAgora(QDate(2026, 3, 5), QTime(14, 7, 31));

class EventosNFe : public ::testing::Test {
protected:
    // Declared first, hence destroyed last: both connections below are gone before the database
    // object is.
    teste::BancoTeste banco;
    // The commands work in this connection's transaction, so rows a test inserts through it need
    // confirmar() before another connection can see them.
    db::Conexao c{db::Modo::Explicito};
    // The second connection that accepting the note and sending a letter ask for; cancelling,
    // voiding and the lookups do without it.
    db::Conexao e{db::Modo::AutoCommit};
    QTemporaryDir dir;
    teste::ServidorSefaz servidor{teste::certificadosEventos()};
    nfe::TDUVoNFe componente;
    QString codigo;
    fiscal::NotaDoComando nota;

    // The order matters: accepting the note needs both connections open, the store's rows in place
    // and the component already pointed at the server.
    void SetUp() override {
        c.abrir(banco.parametros());
        e.abrir(banco.parametros());
        teste::prepararLojaNFe(c);
        teste::apontarParaSefaz(componente, servidor, dir.path());
        codigo = teste::notaAceita(c, e, componente, kAgora.date());
        // The optional is dereferenced without a check because the note was accepted on the line
        // above. The rollback that follows ends the transaction this read began, so a test starts
        // with a new one and sees current rows.
        nota = *fiscal::lerNotaDoComando(c, codigo);
        c.desfazer();
    }
    // The time zone setting is reached through a global accessor and outlives the fixture. It goes
    // back to the system's mode so that a mode set during one test does not carry over to the
    // next.
    void TearDown() override { nfe::ObterTimeZoneConf().setModoDeteccao(nfe::tzSistema); }

    // Builds an answer with two levels of status: 128 says the batch was processed, cStat says
    // what became of the letter inside it. seq is the sequence the answer reports, so the caller
    // passes the number the command is expected to send, 1 for a first letter and 2 for the next.
    void responderCce(int cStat, const char* xMotivo, int seq) {
        servidor.responder(
            u(""), {teste::respostaEventoSefaz(128, u("Lote de evento processado"),
                                               {teste::registroEvento(cStat, u(xMotivo), nota.chave, "110110", seq)})});
    }
    // Bodies in order of arrival since the test began, queries included. Nothing empties the list
    // between sends, so a second letter is found at index 1, by last() or by filtering on its
    // event type.
    QStringList corpos() {
        QStringList r;
        for (const auto& q : servidor.requisicoes()) r << QString::fromUtf8(q.corpo);
        return r;
    }
    // Opens a new connection per call, so it sees committed work and not what c still holds open.
    // The result is one string, fields parted by "|" and rows by ";": two letters read as
    // "1|135;2|136".
    QString linhas(const QString& sql) {
        db::Conexao outra;
        outra.abrir(banco.parametros());
        return teste::linhasConsulta(outra, sql);
    }
    // Turns a refusal into its text so that it can be compared in one line. A call that goes
    // through gives "(aceito)", which shows up plainly in a failed comparison; an exception of
    // another type is not caught and fails the test.
    QString recusa(const std::function<void()>& f) {
        try {
            f();
        } catch (const fiscal::RecusaEvento& r) {
            return r.texto();
        }
        return u("(aceito)");
    }
};

TEST_F(EventosNFe, CartaRegistradaGravaCadaColunaESequenciaPelaChave) {
    // The key is what ties letters to this note, and its first two digits are the state code, the
    // 35 expected in cOrgao below.
    ASSERT_EQ(nota.chave.size(), 44);
    // another store's invoice of the same number already has letters: they are not this note's
    db::Consulta(c, u("insert into NFE_CCE (CODIGO, CODNOTA, NUMCCE, CHAVE) values ('X1', '%1', 7, '%2')")
                        .arg(nota.numero, QString(44, u'9')))
        .executar();
    c.confirmar();

    responderCce(135, "Evento registrado e vinculado a NF-e", 1);
    // The blanks around the text are deliberate: the XML and the DESCRICAO column are both
    // expected to begin at "Endereco", so the text is trimmed before it is sent and stored.
    auto r =
        fiscal::enviarCartaCorrecao(c, e, componente, nota, u("  Endereço de entrega: Praça São João, 70 "), kAgora);
    EXPECT_TRUE(r.registrada);
    EXPECT_EQ(r.sequencia, 1);
    // Stops the test here if the count is wrong, since the next line indexes the list.
    ASSERT_EQ(corpos().size(), 1);
    const QString pedido = corpos()[0];
    // the ten-digit batch number passes whole; the text goes without accents; the store's CNPJ, the key's state
    EXPECT_TRUE(pedido.contains(u("<idLote>2603051407</idLote>"))) << pedido.toStdString();
    EXPECT_TRUE(pedido.contains(u("<xCorrecao>Endereco de entrega: Praca Sao Joao, 70</xCorrecao>")));
    EXPECT_TRUE(pedido.contains(u("<CNPJ>12345678000195</CNPJ>")));
    EXPECT_TRUE(pedido.contains(u("<cOrgao>35</cOrgao>")));
    EXPECT_TRUE(pedido.contains(u("<tpEvento>110110</tpEvento>")));
    EXPECT_TRUE(pedido.contains(u("<nSeqEvento>1</nSeqEvento>")));
    // Both spellings pass: what identifies the event is the code 110110, and the description may
    // come with or without accents.
    EXPECT_TRUE(pedido.contains(u("<descEvento>Carta de Correcao</descEvento>")) ||
                pedido.contains(u("<descEvento>Carta de Correção</descEvento>")));

    const QString linha = linhas(u("select IDEMITENTE, CODNOTA, NUMCCE, CHAVE, DATA, DESCRICAO, PROTOCOLO, RECIBO, "
                                   "IDSTATUS, STATUS, AMBIENTE from NFE_CCE where CHAVE = '%1'")
                                     .arg(nota.chave));
    // Two values do not come from the caller. DATA is 14:08:09 although kAgora is 14:07:31, so the
    // clock passed in is not what fills it, and the protocol is the one in the server's answer.
    // RECIBO is empty, hence the two bars together; the closing 2 is the test environment.
    EXPECT_EQ(linha, u("000001|") + nota.numero + u("|1|") + nota.chave +
                         u("|2026-03-05T14:08:09.000|Endereco de entrega: Praca Sao Joao, 70|135260000000901||135|"
                           "Evento registrado e vinculado a NF-e|2"));
    // the stored event is the processed one, ready to print
    const QString xml = fiscal::ultimaCartaCorrecao(c, nota.chave, nota.numero);
    EXPECT_TRUE(xml.startsWith(u("<procEventoNFe"))) << xml.left(80).toStdString();
    EXPECT_TRUE(xml.contains(u("<nProt>135260000000901</nProt>")));
    // Counts over the whole table, so the row inserted by hand is included: no letter may be left
    // without its own CODIGO.
    EXPECT_EQ(linhas(u("select count(*) from NFE_CCE where CODIGO is null or CODIGO = ''")), u("0"));

    // the next one takes 2; 136 (registered, not linked) is stored too
    responderCce(136, "Evento registrado, mas nao vinculado a NF-e", 2);
    // An hour later the clock reads 15:07, so the batch becomes 2603051507. The sequence becomes 2
    // because the first letter was stored under this key.
    r = fiscal::enviarCartaCorrecao(c, e, componente, nota, u("Volume correto: 3 caixas de papelao"),
                                    kAgora.addSecs(3600));
    EXPECT_TRUE(r.registrada);
    EXPECT_EQ(r.sequencia, 2);
    EXPECT_TRUE(corpos()[1].contains(u("<idLote>2603051507</idLote>")));
    EXPECT_EQ(linhas(u("select NUMCCE, IDSTATUS from NFE_CCE where CHAVE = '%1' order by NUMCCE").arg(nota.chave)),
              u("1|135;2|136"));
    // With sequences 1 and 2 stored, the lookup must return the XML of the higher one.
    EXPECT_TRUE(fiscal::ultimaCartaCorrecao(c, nota.chave, nota.numero).contains(u("<nSeqEvento>2</nSeqEvento>")));
}

TEST_F(EventosNFe, CartaRecusadaNaoGravaEErrosAntesDeEnviar) {
    // refused before anything leaves
    EXPECT_EQ(recusa([&] { fiscal::enviarCartaCorrecao(c, e, componente, nota, u("  Çurto demais  "), kAgora); }),
              u("A correção deve ter no mínimo 15 caracteres."));
    fiscal::NotaDoComando semArquivo = nota;
    // A copy that differs from the accepted note in the file path alone. The text sent with it is
    // long enough, so the missing file is what refuses.
    semArquivo.nfeXml = dir.filePath(u("sumiu-nfe.xml"));
    EXPECT_EQ(
        recusa([&] { fiscal::enviarCartaCorrecao(c, e, componente, semArquivo, u("Texto longo o bastante"), kAgora); }),
        u("Arquivo XML não econtraddo!"));
    EXPECT_TRUE(servidor.requisicoes().empty());

    // the authority's refusal of the letter, then of the whole batch: the code and reason, no row
    struct Caso {
        QString resposta;
        int cStat;
        const char* motivo;
    } casos[] = {
        {teste::respostaEventoSefaz(
             128, u("Lote de evento processado"),
             {teste::registroEvento(594, u("Rejeição: Sequencial do evento maior que o permitido"), nota.chave,
                                    "110110", 1)}),
         594, "Rejeição: Sequencial do evento maior que o permitido"},
        {teste::respostaEventoSefaz(215, u("Rejeição: Falha no schema XML")), 215, "Rejeição: Falha no schema XML"},
    };
    for (const Caso& k : casos) {
        servidor.responder(u(""), {k.resposta});
        const auto r = fiscal::enviarCartaCorrecao(c, e, componente, nota, u("Texto longo o bastante"), kAgora);
        EXPECT_FALSE(r.registrada);
        EXPECT_EQ(r.cStat, k.cStat);
        EXPECT_EQ(r.xMotivo, u(k.motivo));
        // Still 1 in the second round: the next sequence is worked out from stored rows, and a
        // refused letter leaves none, so its number is free again.
        EXPECT_EQ(r.sequencia, 1);
    }
    EXPECT_EQ(linhas(u("select count(*) from NFE_CCE")), u("0"));
    // Without a letter the lookup gives an empty text rather than an error. QString's comparison
    // does not tell a null string from an empty one, so either passes.
    EXPECT_EQ(fiscal::ultimaCartaCorrecao(c, nota.chave, nota.numero), QString());
}

// A letter registered whose answer was lost; the shop sends another text, which takes the same sequence and is
// answered 573. The registered letter (from the note's query) is what is stored for that sequence, the shop is
// told its text, and the new text goes as the next sequence.
TEST_F(EventosNFe, CartaDuplicadaDeOutroTextoNaoPassaPorRegistrada) {
    // The letter as the authority holds it: sequence 1, protocol ending in 950 and a text other
    // than the one sent below. That difference in text is what tells the command that the
    // duplicate is not its own letter.
    const QString procAntiga =
        u("<procEventoNFe versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><evento versao=\"1.00\">"
          "<infEvento Id=\"ID110110%101\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>12345678000195</CNPJ>"
          "<chNFe>%1</chNFe><dhEvento>2026-03-05T13:00:00-03:00</dhEvento><tpEvento>110110</tpEvento>"
          "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>Carta de "
          "Correcao</descEvento><xCorrecao>Peso bruto correto: 12 kg</xCorrecao></detEvento></infEvento></evento>"
          "<retEvento versao=\"1.00\"><infEvento>%2</infEvento></retEvento></procEventoNFe>")
            .arg(nota.chave,
                 teste::registroEvento(135, u("Evento registrado e vinculado a NF-e"), nota.chave, "110110", 1,
                                       "135260000000950"));
    servidor.responder(teste::kAcaoConsultaNFe,
                       {teste::respostaSituacaoSefaz(100, u("Autorizado o uso da NF-e"), nota.chave, procAntiga)});
    // Two answers used in turn by a single call. The first refuses sequence 1 as a duplicate and
    // carries no protocol, so the protocol stored for that letter has to come from the query; the
    // second registers sequence 2.
    servidor.responder(
        u(""), {teste::respostaEventoSefaz(128, u("Lote de evento processado"),
                                           {teste::registroEvento(573, u("Rejeição: Duplicidade de evento"),
                                                                  nota.chave, "110110", 1, "")}),
                teste::respostaEventoSefaz(128, u("Lote de evento processado"),
                                           {teste::registroEvento(135, u("Evento registrado e vinculado a NF-e"),
                                                                  nota.chave, "110110", 2, "135260000000951")})});
    // One call runs the whole path: send 1, receive 573, query the note, store the letter found
    // there, send again as 2. sequencia is the number the new text ended up with, while the two
    // JaRegistrad fields describe the older letter.
    const auto r = fiscal::enviarCartaCorrecao(c, e, componente, nota, u("Endereco de entrega: Rua B, 40"), kAgora);
    EXPECT_TRUE(r.registrada);
    EXPECT_EQ(r.sequencia, 2);
    EXPECT_EQ(r.sequenciaJaRegistrada, 1);
    EXPECT_EQ(r.textoJaRegistrado, u("Peso bruto correto: 12 kg"));
    const QStringList pedidos = corpos();
    // The query's body is in the list too, so the letters are picked out by event type before
    // counting.
    ASSERT_EQ(pedidos.filter(u("<tpEvento>110110</tpEvento>")).size(), 2);
    EXPECT_TRUE(pedidos.last().contains(u("<nSeqEvento>2</nSeqEvento>")));
    EXPECT_TRUE(pedidos.last().contains(u("<xCorrecao>Endereco de entrega: Rua B, 40</xCorrecao>")));
    // Row 1 must hold the older text with protocol 950. Storing the new text there would record a
    // letter the authority never registered under that number.
    EXPECT_EQ(linhas(u("select NUMCCE, DESCRICAO, PROTOCOLO, IDSTATUS from NFE_CCE order by NUMCCE")),
              u("1|Peso bruto correto: 12 kg|135260000000950|135;2|Endereco de entrega: Rua B, 40|135260000000951|135"));
    EXPECT_TRUE(linhas(u("select XMLCCE from NFE_CCE where NUMCCE = 1")).contains(u("<xCorrecao>Peso bruto correto")));

    // the same text as the one on record: its own registration, stored once
    servidor.responder(
        u(""), {teste::respostaEventoSefaz(128, u("Lote de evento processado"),
                                           {teste::registroEvento(573, u("Rejeição: Duplicidade de evento"),
                                                                  nota.chave, "110110", 3, "")})});
    // The same event turned into letter 3 by replacement; replace() changes all occurrences, so
    // the values stay consistent across the XML. The text is now exactly the one about to be sent.
    const QString procTerceira = QString(procAntiga)
                                     .replace(u("<nSeqEvento>1</nSeqEvento>"), u("<nSeqEvento>3</nSeqEvento>"))
                                     .replace(u("135260000000950"), u("135260000000952"))
                                     .replace(u("Peso bruto correto: 12 kg"), u("Volume correto: 3 caixas"));
    servidor.responder(teste::kAcaoConsultaNFe,
                       {teste::respostaSituacaoSefaz(100, u("Autorizado o uso da NF-e"), nota.chave, procTerceira)});
    // Here the 573 means an earlier send of this very letter got through. It counts as registered
    // under 3 with the protocol from the query, and sequenciaJaRegistrada stays 0 because there is
    // no other letter to tell the shop about.
    const auto mesma = fiscal::enviarCartaCorrecao(c, e, componente, nota, u("Volume correto: 3 caixas"), kAgora);
    EXPECT_TRUE(mesma.registrada);
    EXPECT_EQ(mesma.sequencia, 3);
    EXPECT_EQ(mesma.sequenciaJaRegistrada, 0);
    EXPECT_EQ(linhas(u("select NUMCCE, PROTOCOLO from NFE_CCE where NUMCCE = 3")), u("3|135260000000952"));
}

TEST_F(EventosNFe, SequenciaDeLinhasAntigasSemChaveSeguePeloNumero) {
    // A row without CHAVE, so it can be matched by note number alone. Its sequence is 2, which
    // makes the next one 3; had it been passed over, a new letter would start at 1 again.
    db::Consulta(
        c, u("insert into NFE_CCE (CODIGO, CODNOTA, NUMCCE, XMLCCE) values ('A1', '%1', 2, 'antiga')").arg(nota.numero))
        .executar();
    c.confirmar();
    EXPECT_EQ(fiscal::proximaSequenciaCce(c, nota.chave, nota.numero), 3);
    EXPECT_EQ(fiscal::ultimaCartaCorrecao(c, nota.chave, nota.numero), u("antiga"));
    // A key and a number that match no row: the sequence starts at 1.
    EXPECT_EQ(fiscal::proximaSequenciaCce(c, QString(44, u'1'), u("999999")), 1);
    // a ten-digit batch is a 64-bit number: 2026 passes the 32-bit limit
    EXPECT_EQ(fiscal::loteCartaCorrecao(kAgora), Q_INT64_C(2603051407));
    // Held in a signed 32-bit integer, 2603051407 would wrap to -1691915889.
    EXPECT_GT(fiscal::loteCartaCorrecao(kAgora), Q_INT64_C(2147483647));
}

TEST_F(EventosNFe, InutilizacaoDaNotaECamposNaoNumericos) {
    // Two steps: the note is first turned into the fields of the voiding form, then those fields
    // and the reason into a request. One note is a range of one, so inicial and final are the same
    // number.
    const fiscal::PedidoInutilizacao p =
        fiscal::pedidoDaNota(fiscal::inutilizacaoDaNota(c, nota), u("Numero pulado por falha no sistema"));
    EXPECT_EQ(p.cnpj, u("12345678000195"));
    EXPECT_EQ(p.ano, 2026);
    EXPECT_EQ(p.serie, 1);
    EXPECT_EQ(p.inicial, nota.numero.toInt());
    EXPECT_EQ(p.final, nota.numero.toInt());

    // Changing the reason alone shows that its length is checked before the request leaves.
    fiscal::PedidoInutilizacao curto = p;
    curto.justificativa = u("curta");
    EXPECT_EQ(recusa([&] { fiscal::inutilizarNumeracao(componente, curto); }),
              u("A justificativa deve ter no mínimo 15 caracteres."));
    EXPECT_TRUE(servidor.requisicoes().empty());

    servidor.responder(teste::kAcaoInutilizacao,
                       {teste::respostaInutilizacao(102, u("Inutilizacao de numero homologado"), p.inicial)});
    // Returns the authority's answer as text; the caller finds the outcome in its cStat, 102 being
    // a number voided.
    const QString resposta = fiscal::inutilizarNumeracao(componente, p);
    EXPECT_TRUE(resposta.contains(u("<cStat>102</cStat>"))) << resposta.toStdString();
    ASSERT_EQ(servidor.requisicoes().size(), 1u);
    const QString pedido = QString::fromUtf8(servidor.requisicoes()[0].corpo);
    EXPECT_TRUE(pedido.contains(u("<nNFIni>%1</nNFIni><nNFFin>%1</nNFFin>").arg(p.inicial))) << pedido.toStdString();
    // The request object keeps the year as 2026, while the XML carries its last two digits.
    EXPECT_TRUE(pedido.contains(u("<ano>26</ano>")));

    // Near misses on purpose: "2O26" has a letter O in it, "1a" starts with a digit, "12.5" is a
    // number but not a whole one. A lenient conversion would let some of them through as a wrong
    // number.
    const std::pair<const char*, const char*> campos[] = {
        {"Ano", "2O26"}, {"Modelo", ""}, {"Serie", "1a"}, {"Numero Inicial", "12.5"}, {"Numero Final", "dez"}};
    for (const auto& [nome, texto] : campos)
        EXPECT_EQ(recusa([&] { fiscal::campoInutilizacao(u(nome), u(texto)); }),
                  u("%1 inválido: \"%2\" não é um número inteiro.").arg(u(nome), u(texto)));
    // Blanks around a number are accepted; the strictness is about what stands between them.
    EXPECT_EQ(fiscal::campoInutilizacao(u("Ano"), u(" 2026 ")), 2026);
}

// The cancellation registered (135, or 155 out of time) reverses and cancels the invoice in one posting; any
// other answer changes nothing; what the reversal cannot undo refuses before anything is sent.
TEST_F(EventosNFe, CancelamentoRegistradoEstornaANota) {
    // Four fields that read "1||6|" while the note is active and "2|C|8|" plus the reason once it
    // is cancelled here and at the authority.
    const QString estado =
        u("select SITUACAO, SITUACAO_A, NFE_SITUACAO, MOTIVO from c000061 where CODIGO = '%1'").arg(codigo);
    // Counts the movements tied to the note through its items. They are deleted by the reversal,
    // so the count falls from 2 to 0.
    const QString movimentos = u("select count(*) from c000032 where CODIGO in (select CODLANCAMENTO from c000062 "
                                 "where CODNOTA = '%1')")
                                   .arg(codigo);
    // Fixes the starting point: without two movements here, the zero at the end would prove
    // nothing.
    ASSERT_EQ(linhas(movimentos), u("2"));
    const QString just = u("Cliente desistiu da compra");

    // refused before sending
    EXPECT_EQ(recusa([&] { fiscal::cancelarNFe(c, componente, nota, 1, u(" curta "), kAgora); }),
              u("A justificativa deve ter no mínimo 15 caracteres."));
    // A payment of 10 on an installment of this note, linked by "NF" plus its code. It is deleted
    // again after the check, since it would refuse the later cancellations as well.
    db::Consulta(c, u("insert into c000049 (CODIGO, CODVENDA, VALOR_PAGO) values ('P1', 'NF%1', 10)").arg(codigo))
        .executar();
    c.confirmar();
    EXPECT_EQ(recusa([&] { fiscal::cancelarNFe(c, componente, nota, 1, just, kAgora); }), u(fiscal::kPrestacaoPaga));
    db::Consulta(c, u("delete from c000049 where CODIGO = 'P1'")).executar();
    c.confirmar();
    fiscal::NotaDoComando cancelada = nota;
    // Only the copy in memory says cancelled; the row still has 1. The refusal therefore comes
    // from the note handed in, and a caller with an old copy would not get it.
    cancelada.situacao = 2;
    EXPECT_EQ(recusa([&] { fiscal::cancelarNFe(c, componente, cancelada, 1, just, kAgora); }),
              u("Esta nota já foi cancelada!"));
    EXPECT_TRUE(servidor.requisicoes().empty());

    // refused by the authority: nothing changes
    teste::responderCancelamento(servidor, nota.nfeXml, 501, u("Rejeição: Prazo de cancelamento superior ao previsto"));
    // The 7 is the batch number and must come out as idLote. The refusal is returned as a result,
    // with the full answer in resposta, and not thrown as the local refusals are.
    auto r = fiscal::cancelarNFe(c, componente, nota, 7, just, kAgora);
    EXPECT_FALSE(r.registrado);
    EXPECT_EQ(r.cStat, 501);
    EXPECT_EQ(r.xMotivo, u("Rejeição: Prazo de cancelamento superior ao previsto"));
    EXPECT_TRUE(r.resposta.contains(u("<cStat>501</cStat>"))) << r.resposta.toStdString();
    EXPECT_EQ(linhas(estado), u("1||6|"));
    EXPECT_EQ(linhas(movimentos), u("2"));
    const QStringList pedidos = corpos();
    ASSERT_FALSE(pedidos.isEmpty());
    EXPECT_TRUE(pedidos.last().contains(u("<idLote>7</idLote>")));
    EXPECT_TRUE(pedidos.last().contains(u("<tpEvento>110111</tpEvento>")));
    // The protocol in the event is the one the note was authorized with, not that of the
    // cancellation, which does not exist yet.
    EXPECT_TRUE(pedidos.last().contains(u("<nProt>135260000000777</nProt><xJust>Cliente desistiu da compra</xJust>")))
        << pedidos.last().toStdString();

    // 155: cancelled at the authority out of time, cancelled here too
    teste::responderCancelamento(servidor, nota.nfeXml, 155, u("Cancelamento homologado fora de prazo"));
    // The refused attempt left nothing behind, so the same note object can be used again.
    r = fiscal::cancelarNFe(c, componente, nota, 8, just, kAgora);
    EXPECT_TRUE(r.registrado);
    EXPECT_EQ(linhas(estado), u("2|C|8|Cliente desistiu da compra"));
    EXPECT_EQ(linhas(movimentos), u("0"));
}

// The authority's cancellation is kept whatever the reversal here does: state 8, its protocol and the processed
// event beside the note's file, committed first. A reversal that fails leaves the invoice active with its stock and
// receivables and says why; the list's command finishes it later.
TEST_F(EventosNFe, CancelamentoNaSefazFicaMesmoSemEstorno) {
    // The exception is committed before the trigger is created, because the trigger refers to it
    // by name.
    db::Consulta(c, u("create exception FALHA_TESTE 'estoque bloqueado'")).executar();
    c.confirmar();
    // Fires as the reversal deletes the stock movements, so the failure happens after the
    // authority has already registered the cancellation.
    db::Consulta(c, u("create trigger T_FALHA for c000032 before delete as begin exception FALHA_TESTE; end"))
        .executar();
    c.confirmar();
    teste::responderCancelamento(servidor, nota.nfeXml, 135, u("Evento registrado e vinculado a NF-e"));
    const auto r = fiscal::cancelarNFe(c, componente, nota, 9, u("Cliente desistiu da compra"), kAgora);
    // Success at the authority and failure here are told apart: registrado is true, and
    // estornoPendente carries the database's own message for the user.
    EXPECT_TRUE(r.registrado);
    EXPECT_TRUE(r.estornoPendente.contains(u("estoque bloqueado"))) << r.estornoPendente.toStdString();
    // Reads both halves at once. "1|8|protocol|2" is the pending state, cancelled at the authority
    // but active here with its two movements; the last check expects "2|8|protocol|0".
    const QString estado = u("select SITUACAO, NFE_SITUACAO, PROTOCOLO_CANCELAMENTO, (select count(*) from c000032 "
                             "where CODIGO in (select CODLANCAMENTO from c000062 where CODNOTA = '%1')) from c000061 "
                             "where CODIGO = '%1'")
                               .arg(codigo);
    EXPECT_EQ(linhas(estado), u("1|8|%1|2").arg(r.protocolo));
    EXPECT_FALSE(r.protocolo.isEmpty());
    // The column holds the path of the event file, not its XML, so the proof is opened from disk
    // below.
    const QString prova = linhas(u("select XML_CANCELAMENTO from c000061 where CODIGO = '%1'").arg(codigo));
    EXPECT_EQ(QFileInfo(prova).fileName(), u("110111%101-procEventoNFe.xml").arg(nota.chave));
    QFile f(prova);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray conteudo = f.readAll();
    EXPECT_TRUE(conteudo.contains("<procEventoNFe")) << conteudo.left(80).toStdString();
    EXPECT_TRUE(conteudo.contains("<nProt>" + r.protocolo.toUtf8() + "</nProt>"));
    // the note cancelled at the authority cannot be deleted, nor sent again
    const auto lida = *fiscal::lerNotaDoComando(c, codigo);
    c.desfazer();
    ASSERT_TRUE(fiscal::recusaExclusao(lida));
    EXPECT_EQ(fiscal::recusaExclusao(lida)->texto(), u(fiscal::kNotaCanceladaNaSefaz));
    EXPECT_EQ(recusa([&] { fiscal::conferirCancelamentoNFe(c, lida); }), u(fiscal::kNotaCancelada));

    // what was in the way is gone: the list's command finishes the reversal
    db::Consulta(c, u("drop trigger T_FALHA")).executar();
    c.confirmar();
    EXPECT_EQ(lida.motivo, u("Cliente desistiu da compra"));
    // Finishes the local half with the reason saved when the authority accepted. State 8 and the
    // protocol stay as they were; SITUACAO and the movements are what change.
    fiscal::cancelarNotaSaida(c, codigo, lida.motivo);
    EXPECT_EQ(linhas(estado), u("2|8|%1|0").arg(r.protocolo));
}

}  // namespace

// An accepted output invoice for the NF-e event tests: saved through the invoice save, its NF-e built and signed
// by the builder, the row in state 6 with its key and file; and the component pointed at the test authority.
#pragma once

#include "db/conexao.h"
#include "db/erro.h"
#include "fiscal/gravacao_nota.h"
#include "fiscal/nfe_montagem.h"
#include "nfe/configuracoes.h"
#include "nfe/fuso_horario.h"
#include "nfe/notas.h"
#include "nfe_servicos/componente.h"
#include "support/servidor_sefaz.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace teste {

// Gives the NF-e event tests a signed invoice in the database and a local server's replies to the
// requests about it. prepararLojaNFe comes first, because notaAceita names the client, the
// products and the model it inserts. apontarParaSefaz gives the component the certificate and
// folders, so it belongs before notaAceita builds and signs. The file path notaAceita stores in
// the row is what responderCancelamento reads back, so that the scripted protocol carries the
// digest of that very note. The XML helpers at the end only format text, which ServidorSefaz then
// hands out.
inline const QString kAcaoConsultaNFe =
    QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4/nfeConsultaNF");
inline const QString kAcaoInutilizacao =
    QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeInutilizacao4/nfeInutilizacaoNF");

// The set is built on the first call and kept until the program ends, so the client PFX and the CA
// file that apontarParaSefaz takes from it belong together.
inline const CertificadosSefaz& certificadosEventos() {
    static CertificadosSefaz c;
    return c;
}

// The store (São Paulo, the certificate's CNPJ, series counter 1), a client, two products in stock and model 55.
inline void prepararLojaNFe(db::Conexao& c) {
    // The first statement is an update, so store 000001 must already exist: with no such row it
    // changes nothing and raises no error. The inserts use fixed codes, which notaAceita repeats.
    for (const char* s : {
             "update c000004 set NOTAFISCAL = '100', CONHECIMENTO = 1, OPTANTE_SIMPLES = 'N', "
             "SUBSTITUTO_TRIBUTARIO = 'N', FILIAL = 'LOJA TESTE LTDA', CNPJ = '12.345.678/0001-95', "
             "IE = '110042490114', CRT = '3', ENDERECO = 'RUA DAS FLORES', NUMERO = '5', BAIRRO = 'CENTRO', "
             "CIDADE = 'SAO PAULO', UF = 'SP', CEP = '01001-000', COD_MUNICIPIO_IBGE = '3550308', "
             "TELEFONE = '(11) 3333-4444', CONTRIBUINTE_IPI = 'N' where CODIGO = '000001'",
             "insert into c000007 (CODIGO, NOME, TIPO, SITUACAO, CPF, CEP, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, "
             "COD_MUNICIPIO_IBGE, TELEFONE1, CODREGIAO) values ('000005', 'MARIA COMPRADORA', 1, 1, "
             "'123.456.789-09', '01310-100', 'AV PAULISTA', '1000', 'BELA VISTA', 'SAO PAULO', 'SP', '3550308', "
             "'(11) 99999-0000', '000001')",
             "insert into c000082 (CODIGO, MODELO, SIGLA, SINTEGRA) values ('000001', 'NOTA FISCAL ELETRONICA', "
             "'NFE', '55')",
             "insert into c000025 (CODIGO, PRODUTO, UNIDADE, SITUACAO, CODBARRA, CLASSIFICACAO_FISCAL) "
             "values ('000001', 'NOTEBOOK', 'UN', 0, '7891000315507', '84713012')",
             "insert into c000025 (CODIGO, PRODUTO, UNIDADE, SITUACAO, CODBARRA, CLASSIFICACAO_FISCAL) "
             "values ('000002', 'MOUSE', 'UN', 0, '789100031550', '84716053')",
         })
        try {
            db::Consulta(c, QString::fromUtf8(s)).executar();
        } catch (const db::Erro& x) {
            // A failed statement marks the test as failed but does not stop it: the remaining
            // statements still run, and so does the commit after the loop.
            ADD_FAILURE() << x.detalhe().toStdString();
        }
    c.confirmar();
}

// Amounts are chained, each taken from the one before, so the order of the assignments matters.
// For 2 units at "45.50" the subtotal, total and base are 91.00, and the ICMS at 18% is 16.38.
inline fiscal::ItemNota itemNFe(const char* produto, double qtde, const char* unitario) {
    fiscal::ItemNota i;
    i.codProduto = QString::fromLatin1(produto);
    i.qtde = qtde;
    // The parsed value is dereferenced without a check, so the price must be text that deTexto
    // accepts, such as "2500.00".
    i.unitario = *core::Moeda::deTexto(QString::fromLatin1(unitario));
    i.subtotal = (i.unitario * qtde).arredondar(2);
    i.total = i.subtotal;
    i.unidade = QStringLiteral("UN");
    i.cfop = QStringLiteral("5102");
    i.cst = QStringLiteral("000");
    i.aliquotaIcms = 18;
    i.baseCalculo = i.total;
    i.valorIcms = (i.total * 18 / 100.0).arredondar(2);
    i.classificacao = QStringLiteral("84713012");
    i.ipiCst = -1;
    return i;
}

// A two-item invoice saved and built; the row holds the file, the key and state 6, committed. Returns its code.
inline QString notaAceita(db::Conexao& c, db::Conexao& e, nfe::TDUVoNFe& componente, const QDate& dia) {
    fiscal::NotaSaida n = fiscal::iniciarNotaSaida(c, e, QStringLiteral("000001"), dia);
    n.codcliente = QStringLiteral("000005");
    n.codvendedor = QStringLiteral("000001");
    n.cfop = QStringLiteral("5102");
    n.natureza = QStringLiteral("VENDA");
    n.modelo = QStringLiteral("55");
    n.serie = QStringLiteral("1");
    n.dataSaida = dia;
    n.itens.push_back(itemNFe("000001", 1, "2500.00"));
    n.itens.push_back(itemNFe("000002", 2, "45.50"));
    // The payment needs the note's total before the save, so the totals are closed on a copy and n
    // goes to gravarNotaSaida as it was filled in. The items add up to 2500.00 + 91.00 = 2591.00.
    fiscal::NotaSaida totais = n;
    fiscal::fecharTotais(totais, false, false);
    fiscal::GravacaoNota g;
    g.numeroMostrado = n.numero.toLongLong();
    fiscal::PagamentoGravado p;
    p.valores.total = totais.totalNota;
    p.valores.dinheiro = totais.totalNota;
    // The sum is taken after the cash amount is set; taken earlier, it would miss it.
    p.somaGravada = p.valores.soma();
    g.pagamento = p;
    fiscal::gravarNotaSaida(c, e, n, g);
    const QString arquivo = fiscal::MontarNFe(c, componente, n.codigo, QDateTime(dia, QTime(10, 0)));
    // The key is that of the component's first note, so the component should hold no other note
    // when this function is called.
    const QString chave = componente.NotasFiscais().Items(0).NumID();
    // State 6 is written directly, without any request to the authority, so no answers have to be
    // scripted for the authorisation.
    db::Consulta u(c,
                   QStringLiteral("update c000061 set NFE_XML = :X, CHAVE = :K, NFE_SITUACAO = 6 where CODIGO = :C"));
    u.param(QStringLiteral("X"), arquivo);
    u.param(QStringLiteral("K"), chave);
    u.param(QStringLiteral("C"), n.codigo);
    u.executar();
    c.confirmar();
    // Leaves the component without notes, so the code under test has to load the invoice from what
    // the row holds.
    componente.NotasFiscais().Clear();
    return n.codigo;
}

// The component's settings for the test authority: events, protocol queries and disablements of São Paulo's
// homologation environment, files under `pasta`.
inline void apontarParaSefaz(nfe::TDUVoNFe& componente, const ServidorSefaz& servidor, const QString& pasta) {
    QFile t(QDir(pasta).filePath(QStringLiteral("servicos.ini")));
    t.open(QIODevice::WriteOnly);
    // The section is the one for SP in homologation, and must agree with the UF and Ambiente set
    // below. SoapAction names the section that holds the actions, where the event service has an
    // entry; responderCancelamento accordingly registers the event answer without an action name.
    t.write((QStringLiteral("[NFe_SP_H]\r\nRecepcaoEvento_4.00=") + servidor.url(QStringLiteral("/ws/evento")) +
             QStringLiteral("\r\nNfeConsultaProtocolo_4.00=") + servidor.url(QStringLiteral("/ws/consulta")) +
             QStringLiteral("\r\nNfeInutilizacao_4.00=") + servidor.url(QStringLiteral("/ws/inut")) +
             QStringLiteral("\r\nSoapAction=ACOES\r\n[ACOES]\r\nRecepcaoEvento_4.00=*\r\n"))
                .toUtf8());
    // Closing flushes the text to disk before the component is given the file's name.
    t.close();
    nfe::ObterTimeZoneConf().setModoDeteccao(nfe::tzPCN);
    auto& cf = componente.Configuracoes();
    cf.Arquivos.IniServicos = t.fileName();
    // OMBRISA_FONTES must hold the source folder; when it is unset, the path becomes relative to
    // the working directory.
    cf.Arquivos.PathSchemas = QDir(qEnvironmentVariable("OMBRISA_FONTES")).filePath(QStringLiteral("schemas"));
    cf.Arquivos.PathSalvarConfig = QDir(pasta).filePath(QStringLiteral("salvar"));
    cf.Arquivos.PathNFe = QDir(pasta).filePath(QStringLiteral("nfe"));
    cf.Arquivos.PathEvento = QDir(pasta).filePath(QStringLiteral("eventos"));
    cf.Arquivos.PathInu = QDir(pasta).filePath(QStringLiteral("inu"));
    cf.Arquivos.setSepararPorMes(true);
    cf.Arquivos.Salvar = true;
    cf.WebServices.setUF(QStringLiteral("SP"));
    cf.WebServices.Ambiente = nfe::taHomologacao;
    cf.WebServices.setTimeOut(30000);  // only a hung test waits this long
    cf.Geral.Salvar = false;
    cf.Certificados.setArquivoPFX(certificadosEventos().pfxCliente());
    cf.Certificados.setSenha(kSenhaPfxSefaz);
    componente.SSL.ArquivoCAs = certificadosEventos().caPem();
}

// One event's registration as the authority writes it inside retEvento.
inline QString registroEvento(int cStat, const QString& xMotivo, const QString& chave, const char* tipo, int seq,
                              const char* nProt = "135260000000901") {
    // Each arg call fills the lowest markers left: cStat takes %1, the three strings %2 to %4
    // together, then seq %5 and nProt %6. The calls must keep that order. Nothing is escaped, so
    // xMotivo has to be valid XML text and hold no % followed by a digit.
    return QStringLiteral(
               "<tpAmb>2</tpAmb><verAplic>SP_EVENTOS</verAplic><cOrgao>35</cOrgao><cStat>%1</cStat>"
               "<xMotivo>%2</xMotivo><chNFe>%3</chNFe><tpEvento>%4</tpEvento>"
               "<nSeqEvento>%5</nSeqEvento><dhRegEvento>2026-03-05T14:08:09-03:00</dhRegEvento>"
               "<nProt>%6</nProt>")
        .arg(cStat)
        .arg(xMotivo, chave, QString::fromLatin1(tipo))
        .arg(seq)
        .arg(QString::fromLatin1(nProt));
}

// The authority's answers to a cancellation: the protocol query that gives the authorisation's protocol (the
// note's digest as signed), then the event batch with the registration given.
inline void responderCancelamento(ServidorSefaz& servidor, const QString& arquivoNota, int cStat,
                                  const QString& xMotivo) {
    // A separate component reads the file, so the note list of the component under test is
    // untouched.
    nfe::TDUVoNFe leitor;
    leitor.NotasFiscais().LoadFromFile(arquivoNota);
    nfe::NotaFiscal& n = leitor.NotasFiscais().Items(0);
    const QString chave = n.NumID();
    servidor.responder(
        kAcaoConsultaNFe,
        {respostaSituacaoSefaz(100, QStringLiteral("Autorizado o uso da NF-e"), chave,
                               protocoloSefaz(chave, 100, QStringLiteral("Autorizado o uso da NF-e"),
                                              QStringLiteral("135260000000777"), n.NFe().signature.DigestValue))});
    // Only the registration takes the caller's cStat and xMotivo. The query always answers 100 and
    // the batch 128, so a refusal is seen at the event itself.
    servidor.responder(QString(), {respostaEventoSefaz(128, QStringLiteral("Lote de evento processado"),
                                                       {registroEvento(cStat, xMotivo, chave, "110111", 1)})});
}

// Answers for a range of one number: %3 occurs twice and one arg call fills both, so numero 7
// gives 7 to 7. The CNPJ, model 55 and series 1 match the store and the notes made above, while
// the Id, year and protocol stay fixed whatever is passed, even for a refusal.
inline QString respostaInutilizacao(int cStat, const QString& xMotivo, int numero) {
    return respostaSefaz(
        QStringLiteral("NFeInutilizacao4"),
        QStringLiteral("<retInutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><infInut "
                       "Id=\"ID135260000000002\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
                       "<cStat>%1</cStat><xMotivo>%2</xMotivo><cUF>35</cUF><ano>26</ano><CNPJ>12345678000195</CNPJ>"
                       "<mod>55</mod><serie>1</serie><nNFIni>%3</nNFIni><nNFFin>%3</nNFFin>"
                       "<dhRecbto>2026-03-05T14:08:09-03:00</dhRecbto><nProt>135260000000002</nProt></infInut>"
                       "</retInutNFe>")
            .arg(cStat)
            .arg(xMotivo)
            .arg(numero));
}

}  // namespace teste

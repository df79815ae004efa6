// A small invoice world for the NF-e commands: a store with the test certificate's CNPJ, a client, model 55 and
// two products; a two-item invoice saved as the invoice screen saves it; the component and its DANFE pointed at
// the test tax authority, with every file under one temporary folder.
#pragma once

#include "db/conexao.h"
#include "fiscal/gravacao_nota.h"
#include "fiscal/nota_saida.h"
#include "nfe/fuso_horario.h"
#include "nfe_servicos/componente.h"
#include "nfe_servicos/danfe_fr.h"
#include "nfe_servicos/webservices.h"
#include "nfe_servicos/webservices_recepcao.h"
#include "support/servidor_sefaz.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QRegularExpression>

#include <functional>

namespace teste_nfe {

inline QString u(const char* t) { return QString::fromUtf8(t); }

inline const QString kRaiz = u("http://www.portalfiscal.inf.br/nfe/wsdl/");
inline const QString kAcaoLote = kRaiz + u("NFeAutorizacao4/nfeAutorizacaoLote");
inline const QString kAcaoRecibo = kRaiz + u("NFeRetAutorizacao4/nfeRetAutorizacaoLote");
inline const QString kAcaoConsulta = kRaiz + u("NFeConsultaProtocolo4/nfeConsultaNF");
inline const QString kAcaoStatus = kRaiz + u("NFeStatusServico4/nfeStatusServicoNF");
inline const QString kRecibo = u("351000000000001");

inline const teste::CertificadosSefaz& certificados() {
    static teste::CertificadosSefaz c;
    return c;
}

inline void prepararBanco(db::Conexao& c) {
    for (const char* s : {
             "update c000004 set NOTAFISCAL = '100', OPTANTE_SIMPLES = 'N', SUBSTITUTO_TRIBUTARIO = 'N', "
             "FILIAL = 'LOJA TESTE LTDA', CNPJ = '12.345.678/0001-95', IE = '110042490114', CRT = '3', "
             "ENDERECO = 'RUA DAS FLORES', NUMERO = '5', BAIRRO = 'CENTRO', CIDADE = 'SAO PAULO', UF = 'SP', "
             "CEP = '01001-000', COD_MUNICIPIO_IBGE = '3550308', TELEFONE = '(11) 3333-4444', "
             "CONTRIBUINTE_IPI = 'N' where CODIGO = '000001'",
             "insert into c000007 (CODIGO, NOME, TIPO, SITUACAO, CPF, CEP, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, "
             "COD_MUNICIPIO_IBGE, TELEFONE1, EMAIL, CODREGIAO) values ('000005', 'MARIA COMPRADORA', 1, 1, "
             "'123.456.789-09', '01310-100', 'AV PAULISTA', '1000', 'BELA VISTA', 'SAO PAULO', 'SP', '3550308', "
             "'(11) 99999-0000', 'maria@exemplo.com.br', '000001')",
             "insert into c000082 (CODIGO, MODELO, SIGLA, SINTEGRA) values ('000001', 'NOTA FISCAL ELETRONICA', "
             "'NFE', '55')",
             "insert into c000025 (CODIGO, PRODUTO, UNIDADE, SITUACAO, CODBARRA, CLASSIFICACAO_FISCAL) values "
             "('000001', 'NOTEBOOK', 'UN', 0, '7891000315507', '84713012')",
             "insert into c000025 (CODIGO, PRODUTO, UNIDADE, SITUACAO, CODBARRA, CLASSIFICACAO_FISCAL) values "
             "('000002', 'MOUSE', 'UN', 0, '789100031550', '84716053')",
         })
        db::Consulta(c, u(s)).executar();
    c.confirmar();
}

inline fiscal::ItemNota item(const char* produto, double qtde, double unitario) {
    fiscal::ItemNota i;
    i.codProduto = u(produto);
    i.qtde = qtde;
    i.unitario = core::Moeda::deDouble(unitario);
    i.subtotal = (i.unitario * qtde).arredondar(2);
    i.total = i.subtotal;
    i.unidade = u("UN");
    i.cfop = u("5102");
    i.cst = u("000");
    i.aliquotaIcms = 18;
    i.baseCalculo = i.total;
    i.valorIcms = (i.total * 18 / 100.0).arredondar(2);
    i.classificacao = u("84713012");
    i.ipiCst = -1;
    return i;
}

// A two-item sale of `data`, paid in cash, saved through the invoice save; returns its code.
inline QString gravarNota(db::Conexao& c, db::Conexao& e, const QDate& data) {
    fiscal::NotaSaida n = fiscal::iniciarNotaSaida(c, e, u("000001"), data);
    n.codcliente = u("000005");
    n.codvendedor = u("000001");
    n.cfop = u("5102");
    n.natureza = u("VENDA");
    n.modelo = u("55");
    n.serie = u("1");
    n.dataSaida = data;
    n.itens.push_back(item("000001", 2, 100));
    n.itens.push_back(item("000002", 1, 50));
    fiscal::NotaSaida totais = n;
    fiscal::fecharTotais(totais, false, false);
    fiscal::GravacaoNota g;
    g.numeroMostrado = n.numero.toLongLong();
    fiscal::PagamentoGravado p;
    p.valores.total = totais.totalNota;
    p.valores.dinheiro = totais.totalNota;
    p.somaGravada = p.valores.soma();
    g.pagamento = p;
    fiscal::gravarNotaSaida(c, e, n, g);
    return n.codigo;
}

// The component (and its DANFE) saving under `pasta`, pointed at the test authority in production for SP (events
// answered as requests without an action); the receipt waits recorded, not slept.
inline void apontar(nfe::TDUVoNFe& componente, nfe::TDUVoNFeDANFEFR& danfe, teste::ServidorSefaz& servidor,
                    const QString& pasta) {
    nfe::ObterTimeZoneConf().setModoDeteccao(nfe::tzPCN);
    QFile t(QDir(pasta).filePath(u("servicos.ini")));
    t.open(QIODevice::WriteOnly);
    t.write((u("[NFe_SP_P]\r\nNfeAutorizacao_4.00=") + servidor.url(u("/ws/autorizacao")) +
             u("\r\nNfeRetAutorizacao_4.00=") + servidor.url(u("/ws/retautorizacao")) +
             u("\r\nNfeConsultaProtocolo_4.00=") + servidor.url(u("/ws/consulta")) +
             u("\r\nNfeStatusServico_4.00=") + servidor.url(u("/ws/status")) +
             u("\r\nRecepcaoEvento_4.00=") + servidor.url(u("/ws/evento")) +
             u("\r\nSoapAction=ACOES\r\n[ACOES]\r\nRecepcaoEvento_4.00=*\r\n"))
                .toUtf8());
    t.close();
    auto& c = componente.Configuracoes();
    c.Arquivos.IniServicos = t.fileName();
    c.Arquivos.PathSchemas = QDir(qEnvironmentVariable("OMBRISA_FONTES")).filePath(u("schemas"));
    c.Arquivos.PathSalvarConfig = QDir(pasta).filePath(u("salvar"));
    c.Arquivos.PathNFe = QDir(pasta).filePath(u("nfe"));
    c.Arquivos.setSepararPorMes(true);
    c.Arquivos.Salvar = true;
    c.WebServices.setUF(u("SP"));
    c.WebServices.Ambiente = nfe::taProducao;
    c.WebServices.setTimeOut(60000);  // only a hung test waits this long
    c.WebServices.AguardarConsultaRet = 0;
    c.WebServices.setTentativas(2);
    c.WebServices.setIntervaloTentativas(0);
    c.Geral.Salvar = true;
    c.Certificados.setArquivoPFX(certificados().pfxCliente());
    c.Certificados.setSenha(teste::kSenhaPfxSefaz);
    componente.SSL.ArquivoCAs = certificados().caPem();
    componente.WebServices().Retorno().Aguardar = [](unsigned) {};
    danfe.FastFile = qEnvironmentVariable("OMBRISA_FONTES") + u("/rel/danfe/DANFE.fr3");
    danfe.SetPathPDF(QDir(pasta).filePath(u("pdf")));
}

// The note's protocol for the signed file (its digest).
inline QString protocolo(const QString& arquivo, const QString& chave, int cStat, const QString& xMotivo,
                         const QString& nProt = u("135260000000101")) {
    QFile f(arquivo);
    f.open(QIODevice::ReadOnly);
    const QString xml = QString::fromUtf8(f.readAll());
    const QString digest = QRegularExpression(u("<DigestValue>([^<]+)</DigestValue>")).match(xml).captured(1);
    return teste::protocoloSefaz(chave, cStat, xMotivo, nProt, digest);
}

// The authority taking the next batch and authorising the note in it. The receipt's answer carries the protocol of
// the note's signed file, made from `arquivo` (the file the row names) once the send has written it: the send runs
// the event loop while it talks, which is when `contexto`'s timer fires.
inline void autorizarProximoLote(teste::ServidorSefaz& servidor, QObject* contexto, std::function<QString()> arquivo) {
    servidor.responder(kAcaoLote, {teste::respostaLoteSefaz(103, u("Lote recebido com sucesso"), kRecibo)});
    QTimer::singleShot(0, contexto, [&servidor, arquivo] {
        const QString a = arquivo();
        servidor.responder(kAcaoRecibo, {teste::respostaReciboSefaz(104, u("Lote processado"), kRecibo,
                                                                   protocolo(a, QFileInfo(a).fileName().left(44), 100,
                                                                             u("Autorizado o uso da NF-e")))});
    });
}

}  // namespace teste_nfe

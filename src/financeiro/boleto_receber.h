// Bank slips and remittance files of the receivables list through the slip
// engine (issuers of TIPO "3"): ini/ConfigCob.ini, the titles built from the
// instalments, the numbering posting, the slip PDFs and the CNAB file.
#pragma once

#include "boleto/boleto.h"
#include "boleto/impressao_fr.h"
#include "financeiro/contas_receber.h"

#include <QDate>
#include <QString>
#include <memory>
#include <vector>

namespace financeiro {

// Section "Boleto" of ini/ConfigCob.ini beside the program.
struct ConfigCob {
    QString Report, Imagens, Remessa, PdfHtml;
};
// Reads the file, creating it with the four defaults when it does not exist.
ConfigCob lerConfigCob();

// The four entries of "Boletos" and "Remessa".
enum class ModoBoleto { RemessaAtual = 1, RemessaLista = 2, BoletoAtual = 3, BoletoLista = 4 };
inline bool imprimeBoletos(ModoBoleto m) { return m == ModoBoleto::BoletoAtual || m == ModoBoleto::BoletoLista; }

extern const QString kLayoutIncorreto;
// The remittance-not-configured warning: the slip entries have a blank line
// between the sentences, the remittance entries a single line end.
QString textoRemessaNaoConfigurada(ModoBoleto m);

// An issuer configuration with the bank account its CODCONTA names (c000041).
struct CedenteEngine {
    QString CODIGO, DESCRICAO, TIPO, CODIGO_CEDENTE, CNPJ, CONVENIO, VARIACAO_MODALIDADE, NOSSONUMERO_PROXIMO,
        INSTRUCOES_1, INSTRUCOES_2, INSTRUCOES_3, REMESSA_LAYOUT;
    int REMESSA_UTILIZA = 0;
    int REMESSA_SEQUENCIA = 0;
    QString codigo_banco, AGENCIA, AGENCIADIG, CONTA, CONTADIG;  // of the issuer's own account
};
std::optional<CedenteEngine> lerCedenteEngine(db::Conexao& conexao, const QString& codigo);

// The payer: the manager's client.
struct SacadoBoleto {
    QString NOME, CPF, endereco, numero, Bairro, Cidade, UF, CEP;
};
std::optional<SacadoBoleto> lerSacadoBoleto(db::Conexao& conexao, const QString& codigo);

struct PedidoBoletos {
    ModoBoleto modo = ModoBoleto::BoletoAtual;
    QString cedente;                      // c000064.CODIGO
    std::vector<ParcelaDaLista> parcelas;  // the current row, or the whole list in its order
    SacadoBoleto sacado;
    QString codvenda;                     // the shared sale code (the current row's)
    QDateTime agora = QDateTime::currentDateTime();
};

// A run: the engine holding the titles, its slip printer, and the PDFs written.
struct EmissaoBoletos {
    CedenteEngine cedente;
    std::unique_ptr<boleto::TDUVoBoleto> boleto;
    std::unique_ptr<boleto::TDUVoBoletoFCFR> impressora;
    QStringList pdfs;
};

// Refuses an issuer that is not of the engine route (kLayoutIncorreto), a bank
// no layout serves, and any title the bank would refuse (payer, CPF/CNPJ,
// value, due date), before a number is spent. Then, in one posting, builds the
// titles (documents numbered by their place in the run, the balance only, our
// numbers from the issuer's next number), writes each instalment's our number
// and the issuer's next number; on any failure nothing is written. After the
// commit each title is written to its own PDF, pdf/ + the issuer's code + "_" +
// our number + ".pdf" under the program folder.
EmissaoBoletos emitirBoletos(Conexoes c, const PedidoBoletos& p, const ConfigCob& cfg);

// Prints (or previews) the run's slips.
void imprimirBoletos(EmissaoBoletos& e);

// The remittance file of the run in the `Remessa` folder: "E" + the day of the
// month + "0001.REM", the next free number in place of "0001" when that file
// exists (a file is never replaced); CNAB 240 for "FEBRABAN240", else 400;
// numbered with REMESSA_SEQUENCIA, which moves on by one in the same posting
// (a failed posting leaves no file). Refuses textoRemessaNaoConfigurada when
// the issuer makes no remittances. Returns the file's full name.
QString gerarRemessaBoletos(Conexoes c, EmissaoBoletos& e, ModoBoleto modo, const ConfigCob& cfg, const QDate& hoje);

}  // namespace financeiro

// The engine-neutral slip printer: settings, the link to the slip component, logo and output names, and the
// rows of the "Banco", "Cedente" and "Titulo" datasets every slip template reads.
#pragma once

#include "boleto/boleto.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

namespace boleto {

enum TDUVoBoletoFCLayout { lPadrao, lCarne, lFatura, lPadraoEntrega, lReciboTopo, lPadraoEntrega2, lFaturaDetal };
enum TDUVoBoletoFCFiltro { fiNenhum, fiPDF };

struct LinhaBanco {
    QString Numero, Digito, Nome, DirLogo, OrientacoesBanco;
};

struct LinhaCedente {
    QString Nome, CodigoCedente, CodigoTransmissao, Agencia, AgenciaDigito, Conta, ContaDigito, Modalidade, Convenio;
    int ResponEmissao = 0;
    QString CNPJCPF;
    int TipoInscricao = 0;
    QString Logradouro, NumeroRes, Complemento, Bairro, Cidade, UF, CEP, Telefone;  // CEP as cepImpresso gives it
};

struct LinhaTitulo {
    QString NossoNum, CodCedente, CodBarras, LinhaDigitavel, TipoDoc;
    QDate Vencimento, DataDocumento;
    QString NumeroDocumento;
    int TotalParcelas = 0, Parcela = 0;
    QString EspecieDoc, EspecieMod;
    int Aceite = 0;
    QDateTime DataProcessamento;
    QString NossoNumero, Carteira;
    Dinheiro ValorDocumento;
    QString LocalPagamento;
    Dinheiro ValorMoraJuros, ValorDesconto, ValorAbatimento;
    QDate DataMoraJuros, DataDesconto, DataAbatimento, DataProtesto;
    double PercentualMulta = 0;
    QString Mensagem;
    int OcorrenciaOriginal = 0;
    QString Instrucao1, Instrucao2, TextoLivre, Asbace;
    QString Sacado_NomeSacado, Sacado_CNPJCPF, Sacado_Logradouro, Sacado_Complemento, Sacado_Numero, Sacado_Bairro,
        Sacado_Cidade, Sacado_UF, Sacado_CEP, Sacado_Avalista, Sacado_Avalista_CNPJCPF, Sacado_Fone;
};

// A CEP as the slip prints it, from its digits: "90160-090"; a CEP of another length, its digits as they are.
QString cepImpresso(const QString& cep);

struct DadosBoleto {
    LinhaBanco Banco;
    LinhaCedente Cedente;
    std::vector<LinhaTitulo> Titulo;
};

class TDUVoBoletoFCClass {
public:
    TDUVoBoletoFCClass() = default;
    virtual ~TDUVoBoletoFCClass();
    TDUVoBoletoFCClass(const TDUVoBoletoFCClass&) = delete;
    TDUVoBoletoFCClass& operator=(const TDUVoBoletoFCClass&) = delete;

    TDUVoBoleto* DUVoBoleto() const { return boleto_; }
    void setDUVoBoleto(TDUVoBoleto* boleto);

    TDUVoBoletoFCLayout LayOut = lPadrao;
    TDUVoBoletoFCFiltro Filtro = fiNenhum;
    bool MostrarPreview = true;
    bool MostrarSetup = true;
    bool MostrarProgresso = true;
    QString SoftwareHouse;
    QString PrinterName;
    QString PdfSenha;  // a setting of the installation; empty leaves the PDF open

    int NumCopias() const { return numCopias_; }
    void setNumCopias(int n) { numCopias_ = n < 1 ? 1 : n; }
    // Read while empty it becomes the program folder's "Logos".
    QString DirLogo();
    void setDirLogo(const QString& pasta);
    QString NomeArquivo() const { return nomeArquivo_; }
    void setNomeArquivo(const QString& nome);
    QString ArquivoLogo();
    // The folder of NomeArquivo (the program folder when it has none) and its file part ("boleto" when none).
    QString NomeArquivoCompleto();

    // The three datasets, filled from the linked component's titles.
    DadosBoleto montarDados();

    virtual void Imprimir() = 0;

private:
    friend class TDUVoBoleto;
    TDUVoBoleto* boleto_ = nullptr;
    int numCopias_ = 1;
    QString dirLogo_, nomeArquivo_, nomeCompleto_;
};

}  // namespace boleto

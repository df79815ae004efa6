// The bank facade, its factory and the layout base every bank derives from.
#pragma once

#include "boleto/modelo.h"
#include "boleto/rotinas.h"

#include <QIODevice>
#include <QStringList>
#include <memory>

namespace boleto {

enum TDUVoTipoCobranca { cobNenhum, cobBancoDoBrasil, cobSantander, cobCaixaEconomica, cobBradesco, cobItau, cobBanrisul };

// The layout of a bank account's bank code ("237", "033", "41"...): Santander is registered as 033, its
// FEBRABAN code, or as 353. A bank no layout serves is refused, naming the code, so no slip is numbered
// for a bank that cannot print or register it.
TDUVoTipoCobranca cobrancaDoBanco(const QString& codigoBanco);

class TDUVoBanco;

// The remittance file as the layouts write it: each record goes at once into the bytes the bank reads
// (Windows-1252, CR LF after it) and, given a file, on to it a megabyte at a time, so a file of many titles
// needs neither a string per record nor the whole file in memory. The layouts number records by the count
// so far and Santander reads the last one.
class Remessa {
public:
    explicit Remessa(qsizetype largura = 400) : largura_(largura) {}
    // From here on the bytes go to `arquivo`; `onde` names it in the message of a failed write.
    void gravarEm(QIODevice* arquivo, const QString& onde);
    // Appends `texto` as it is; it may hold several records joined by CR LF. A record of another width
    // than the layout's would shift every field after it, and stops the file.
    void anexar(QStringView texto);
    // Writes what is still held to the file.
    void concluir() { descarregar(); }
    qsizetype size() const { return registros_; }
    bool isEmpty() const { return registros_ == 0; }
    QString last() const;
    // Without a file: the records appended so far.
    QStringList registros() const;

private:
    void descarregar();

    qsizetype largura_;
    qsizetype registros_ = 0;
    QByteArray bytes_;
    QByteArray ultimo_;
    QIODevice* arquivo_ = nullptr;
    QString onde_;
};

class TDUVoBancoClass {
public:
    explicit TDUVoBancoClass(TDUVoBanco* banco);
    virtual ~TDUVoBancoClass() = default;

    TDUVoBanco* DUVoBanco() const { return banco_; }
    int Numero() const { return fNumero; }
    int Digito() const { return fDigito; }
    const QString& Nome() const { return fNome; }
    TDUVoCalcDigito Modulo;
    int TamanhoAgencia() const { return fTamanhoAgencia; }
    int TamanhoConta() const { return fTamanhoConta; }
    int TamanhoCarteira() const { return fTamanhoCarteira; }
    int TamanhoMaximoNossoNum = 10;
    QStringList OrientacoesBanco;
    const QString& CodigosMoraAceitos() const { return fCodigosMoraAceitos; }
    const QString& CodigosGeracaoAceitos() const { return fCodigosGeracaoAceitos; }
    int NumeroCorrespondente() const { return fNumeroCorrespondente; }
    int LayoutVersaoArquivo = 0;
    int LayoutVersaoLote = 0;
    int CasasDecimaisMoraJuros = 2;

    virtual QString LocalPagamento() const;
    virtual QString GerarFatorVencimento(const QDate& vencimento) const;
    virtual QString CalcularDVCodigoBarras(const QString& codigo);
    virtual QString FormatarValorMoraRemessa(int largura, const TDUVoTitulo& titulo) const;
    virtual QString CalcularDigitoVerificador(const TDUVoTitulo& titulo);
    virtual int CalcularTamMaximoNossoNumero(const QString& carteira, const QString& nossoNumero,
                                             const QString& convenio);
    virtual QString TipoOcorrenciaToCodRemessa(TDUVoTipoOcorrencia tipo) const;
    virtual QString MontarCodigoBarras(const TDUVoTitulo& titulo);
    virtual QString MontarCampoNossoNumero(const TDUVoTitulo& titulo);
    QString MontarLinhaDigitavel(const QString& codigoBarras, const TDUVoTitulo& titulo);
    virtual QString MontarCampoCodigoCedente(const TDUVoTitulo& titulo);
    virtual QString MontarCampoCarteira(const TDUVoTitulo& titulo);
    virtual void GerarRegistroHeader400(int numeroRemessa, Remessa& remessa);
    virtual QString GerarRegistroHeader240(int numeroRemessa);
    virtual void GerarRegistroTransacao400(const TDUVoTitulo& titulo, Remessa& remessa);
    virtual QString GerarRegistroTransacao240(const TDUVoTitulo& titulo);
    virtual void GerarRegistroTrailler400(Remessa& remessa);
    // `titulos`: the titles written before it, one transaction text each.
    virtual QString GerarRegistroTrailler240(qsizetype titulos);
    QString CalcularNomeArquivoRemessa() const;

protected:
    [[noreturn]] void RaiseFuncaoNaoImplementada(const QString& funcao) const;
    TDUVoBoleto& boleto() const;
    // The 43-character frame without its check digit, then the 44-character barcode.
    QString montarCodigoComDV(const TDUVoTitulo& titulo, const QString& campoLivre);

    int fNumero = 0;
    int fDigito = 0;
    QString fNome = QStringLiteral("Não definido");
    int fTamanhoAgencia = 4;
    int fTamanhoConta = 10;
    int fTamanhoCarteira = 0;
    QString fCodigosMoraAceitos = QStringLiteral("12");
    QString fCodigosGeracaoAceitos = QStringLiteral("0123456789");
    int fNumeroCorrespondente = 0;

private:
    TDUVoBanco* banco_;
};

class TDUVoBanco {
public:
    explicit TDUVoBanco(TDUVoBoleto* boleto);

    TDUVoBoleto* DUVoBoleto() const { return boleto_; }
    TDUVoBancoClass* BancoClass() const { return layout_.get(); }

    int Numero() const { return layout_->Numero(); }
    int Digito() const { return layout_->Digito(); }
    QString Nome() const { return layout_->Nome(); }
    int TamanhoMaximoNossoNum() const { return layout_->TamanhoMaximoNossoNum; }
    void setTamanhoMaximoNossoNum(int v) { layout_->TamanhoMaximoNossoNum = v; }
    TDUVoTipoCobranca TipoCobranca() const { return tipo_; }
    void setTipoCobranca(TDUVoTipoCobranca tipo);
    const QStringList& OrientacoesBanco() const { return layout_->OrientacoesBanco; }
    void setOrientacoesBanco(const QStringList& linhas) { layout_->OrientacoesBanco = linhas; }
    QString LocalPagamento();
    void setLocalPagamento(const QString& texto);
    int NumeroCorrespondente() const { return layout_->NumeroCorrespondente(); }
    int LayoutVersaoArquivo() const { return layout_->LayoutVersaoArquivo; }
    void setLayoutVersaoArquivo(int v) { layout_->LayoutVersaoArquivo = v; }
    int LayoutVersaoLote() const { return layout_->LayoutVersaoLote; }
    void setLayoutVersaoLote(int v) { layout_->LayoutVersaoLote = v; }
    int CasasDecimaisMoraJuros() const { return layout_->CasasDecimaisMoraJuros; }
    void setCasasDecimaisMoraJuros(int v) { layout_->CasasDecimaisMoraJuros = v; }
    int TamanhoAgencia() const { return layout_->TamanhoAgencia(); }
    int TamanhoConta() const { return layout_->TamanhoConta(); }
    int TamanhoCarteira() const { return layout_->TamanhoCarteira(); }
    QString CodigosMoraAceitos() const { return layout_->CodigosMoraAceitos(); }
    QString CodigosGeracaoAceitos() const { return layout_->CodigosGeracaoAceitos(); }

    int CalcularTamMaximoNossoNumero(const QString& carteira, const QString& nossoNumero, const QString& convenio) {
        return layout_->CalcularTamMaximoNossoNumero(carteira, nossoNumero, convenio);
    }
    QString MontarCodigoBarras(const TDUVoTitulo& t) { return layout_->MontarCodigoBarras(t); }
    QString MontarCampoNossoNumero(const TDUVoTitulo& t) { return layout_->MontarCampoNossoNumero(t); }
    QString MontarLinhaDigitavel(const QString& cb, const TDUVoTitulo& t) { return layout_->MontarLinhaDigitavel(cb, t); }
    QString MontarCampoCodigoCedente(const TDUVoTitulo& t) { return layout_->MontarCampoCodigoCedente(t); }
    QString MontarCampoCarteira(const TDUVoTitulo& t) { return layout_->MontarCampoCarteira(t); }
    void GerarRegistroHeader400(int n, Remessa& r) { layout_->GerarRegistroHeader400(n, r); }
    QString GerarRegistroHeader240(int n) { return layout_->GerarRegistroHeader240(n); }
    void GerarRegistroTransacao400(const TDUVoTitulo& t, Remessa& r) { layout_->GerarRegistroTransacao400(t, r); }
    QString GerarRegistroTransacao240(const TDUVoTitulo& t) { return layout_->GerarRegistroTransacao240(t); }
    void GerarRegistroTrailler400(Remessa& r) { layout_->GerarRegistroTrailler400(r); }
    QString GerarRegistroTrailler240(qsizetype titulos) { return layout_->GerarRegistroTrailler240(titulos); }
    QString CalcularNomeArquivoRemessa() const { return layout_->CalcularNomeArquivoRemessa(); }

private:
    TDUVoBoleto* boleto_;
    TDUVoTipoCobranca tipo_ = cobNenhum;
    std::unique_ptr<TDUVoBancoClass> layout_;
    QString localPagamento_;
};

}  // namespace boleto

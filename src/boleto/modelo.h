// The slip title with its payer, guarantor and occurrence, and the issuer.
#pragma once

#include "boleto/dinheiro.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace boleto {

// Only pointers to it are held below, so this declaration is enough; code that follows one of them
// needs the full definition.
class TDUVoBoleto;

// The enums here are unscoped, so their enumerators are plain names in the namespace and a new one
// must differ from all the others. A prefix does not rule out a clash by itself: tb already serves
// two enums.
enum TDUVoPessoa { pFisica, pJuridica, pOutras };
enum TDUVoTipoCarteira { tctSimples, tctRegistrada, tctEletronica };
enum TDUVoResponEmissao { tbCliEmite, tbBancoEmite, tbBancoReemite, tbBancoNaoReemite, tbBancoPreEmite };
enum TDUVoCaracTitulo { tcSimples, tcVinculada, tcCaucionada, tcDescontada, tcVendor };
enum TDUVoIdentDistribuicao { tbBancoDistribui, tbClienteDistribui };
enum TDUVoCarteiraEnvio { tceCedente, tceBanco, tceBancoEmail };
enum TDUVoAceiteTitulo { atSim, atNao };
enum TDUVoTipoImpressao { tipCarne, tipNormal };
enum TDUVoTipoDesconto {
    tdNaoConcederDesconto, tdValorFixoAteDataInformada, tdPercentualAteDataInformada, tdValorAntecipacaoDiaCorrido,
    tdValorAntecipacaoDiaUtil, tdPercentualSobreValorNominalDiaCorrido, tdPercentualSobreValorNominalDiaUtil,
    tdCancelamentoDesconto
};
enum TDUVoCodigoDesconto { cdSemDesconto, cdValorFixo };
enum TDUVoCodigoMoraJuros { cjValorDia, cjTaxaMensal, cjIsento, cjValorMensal, cjTaxaDiaria };
enum TDUVoCodigoMulta { cmValorFixo, cmPercentual };
enum TDUVoTipoDiasIntrucao { diCorridos, diUteis };
enum TDUVoCodigoNegativacao { cnNenhum, cnProtestarCorrido, cnProtestarUteis, cnNaoProtestar, cnNegativar, cnNaoNegativar };

// Numbers follow the order of the list, from toRemessaRegistrar = 0. Inserting a value in the
// middle shifts those after it, which matters wherever a number is stored or used as an index. The
// marker for no occurrence is last, so a zeroed variable means registration, not absence.
enum TDUVoTipoOcorrencia {
    toRemessaRegistrar, toRemessaBaixar, toRemessaDebitarEmConta, toRemessaConcederAbatimento,
    toRemessaCancelarAbatimento, toRemessaConcederDesconto, toRemessaCancelarDesconto, toRemessaAlterarVencimento,
    toRemessaAlterarVencimentoSustarProtesto, toRemessaProtestar, toRemessaSustarProtesto,
    toRemessaCancelarInstrucaoProtestoBaixa, toRemessaCancelarInstrucaoProtesto, toRemessaDispensarJuros,
    toRemessaAlterarNomeEnderecoSacado, toRemessaAlterarNumeroControle, toRemessaOutrasOcorrencias,
    toRemessaAlterarControleParticipante, toRemessaAlterarSeuNumero, toRemessaTransfCessaoCreditoIDProd10,
    toRemessaTransferenciaCarteira, toRemessaDevTransferenciaCarteira, toRemessaDesagendarDebitoAutomatico,
    toRemessaAcertarRateioCredito, toRemessaCancelarRateioCredito, toRemessaAlterarUsoEmpresa, toRemessaNaoProtestar,
    toRemessaProtestoFinsFalimentares, toRemessaBaixaporPagtoDiretoCedente, toRemessaCancelarInstrucao,
    toRemessaAlterarVencSustarProtesto, toRemessaCedenteDiscordaSacado, toRemessaCedenteSolicitaDispensaJuros,
    toRemessaOutrasAlteracoes, toRemessaAlterarModalidade, toRemessaAlterarExclusivoCliente,
    toRemessaNaoCobrarJurosMora, toRemessaCobrarJurosMora, toRemessaAlterarValorTitulo,
    toRemessaExcluirSacadorAvalista, toRemessaAlterarNumeroDiasProtesto, toRemessaAlterarPrazoProtesto,
    toRemessaAlterarPrazoDevolucao, toRemessaAlterarOutrosDados, toRemessaAlterarDadosEmissaoBloqueto,
    toRemessaAlterarProtestoDevolucao, toRemessaAlterarDevolucaoProtesto, toRemessaNegativacaoSerasa,
    toRemessaExcluirNegativacaoSerasa, toRemessaAlterarJurosMora, toRemessaAlterarMulta, toRemessaDispensarMulta,
    toRemessaAlterarDesconto, toRemessaNaoConcederDesconto, toRemessaAlterarValorAbatimento,
    toRemessaAlterarPrazoLimiteRecebimento, toRemessaDispensarPrazoLimiteRecebimento,
    toRemessaAlterarNumeroTituloBeneficiario, toRemessaAlterarDadosPagador, toRemessaAlterarDadosSacadorAvalista,
    toRemessaRecusaAlegacaoPagador, toRemessaAlterarDadosRateioCredito, toRemessaPedidoCancelamentoDadosRateioCredito,
    toRemessaPedidoDesagendamentoDebietoAutom, toRemessaAlterarEspecieTitulo, toRemessaAlterarContratoCobran,
    toRemessaNegativacaoSemProtesto, toRemessaBaixaTituloNegativadoSemProtesto, toRemessaAlterarValorMinimo,
    toRemessaAlterarValorMaximo, toRemessaExcluirNegativacaoSerasaBaixar, toRemessaSustarProtestoBaixarTitulo,
    toRemessaSustarProtestoManterCarteira, toRemessaRecusaAlegacaoSacado, toTipoOcorrenciaNenhum
};

// Plain values with no checking: unlike the issuer's CNPJCPF, the document number here is a public
// field and stays exactly as assigned.
struct TDUVoSacadoAvalista {
    TDUVoPessoa Pessoa = pFisica;
    QString NomeAvalista, CNPJCPF, Logradouro, Numero, Complemento, Bairro, Cidade, UF, CEP, Email, Fone, InscricaoNr;
};

// Holds its guarantor by value, so copying a payer copies the guarantor too, and the two copies
// change independently afterwards.
struct TDUVoSacado {
    TDUVoPessoa Pessoa = pFisica;
    QString NomeSacado, CNPJCPF, Logradouro, Numero, Complemento, Bairro, Cidade, UF, CEP, Email, Fone;
    TDUVoSacadoAvalista SacadoAvalista;

    QString Avalista() const { return SacadoAvalista.NomeAvalista; }
    // Changes only the name. The guarantor's person type, document and address keep what they had,
    // so replacing one guarantor with another means setting those fields as well.
    void setAvalista(const QString& nome) { SacadoAvalista.NomeAvalista = nome; }
};

// An occurrence points to a title and a title contains an occurrence, so one has to be declared
// ahead. The pointer is the side that can do with an incomplete type.
class TDUVoTitulo;

struct TDUVoOcorrencia {
    TDUVoTipoOcorrencia Tipo = toRemessaRegistrar;
    // Not owned, and null until set, so check it before following it. Copying an occurrence copies
    // the pointer, and both copies then refer to the same title.
    TDUVoTitulo* Titulo = nullptr;
};

class TDUVoCedente {
public:
    explicit TDUVoCedente(TDUVoBoleto* boleto) : DUVoBoleto(boleto) {}

    QString Nome, FantasiaCedente, CodigoCedente, CodigoTransmissao, AgenciaDigito, ContaDigito,
        DigitoVerificadorAgenciaConta, Modalidade, Convenio, Operacao;
    TDUVoTipoCarteira TipoCarteira = tctSimples;
    TDUVoResponEmissao ResponEmissao = tbCliEmite;
    TDUVoCaracTitulo CaracTitulo = tcSimples;
    TDUVoIdentDistribuicao IdentDistribuicao = tbBancoDistribui;
    int TipoDocumento = 0;
    TDUVoPessoa TipoInscricao = pJuridica;  // set before CNPJCPF, which it validates
    QString Logradouro, NumeroRes, Complemento, Bairro, Cidade, UF, CEP, Telefone;
    // The pointer itself is const: an issuer stays with the slip it was built for, and the class
    // has no copy assignment. Copy construction still works and gives an issuer tied to the same
    // slip.
    TDUVoBoleto* const DUVoBoleto;

    // Numeric values are zero-filled to the chosen bank's widths: choose the bank first.
    const QString& Agencia() const { return agencia_; }
    void setAgencia(const QString& valor);
    const QString& Conta() const { return conta_; }
    void setConta(const QString& valor);
    // Stored formatted (999.999.999-99 or 99.999.999/9999-99); an invalid number raises and keeps the old value.
    const QString& CNPJCPF() const { return cnpjcpf_; }
    void setCNPJCPF(const QString& valor);

private:
    // Assign these through the setters, so that the width and format rules apply; a member
    // function writing to them directly would bypass those rules.
    QString agencia_, conta_, cnpjcpf_;
};

class TDUVoTitulo {
public:
    explicit TDUVoTitulo(TDUVoBoleto* boleto);
    // Copying is off, and with it the implicit move, so a container that relocates its elements
    // has to hold titles by pointer. A member-wise copy would also leave OcorrenciaOriginal.Titulo
    // aimed at whatever title the source's pointer named.
    TDUVoTitulo(const TDUVoTitulo&) = delete;
    TDUVoTitulo& operator=(const TDUVoTitulo&) = delete;

    TDUVoBoleto* DUVoBoleto() const { return boleto_; }

    QString NumeroDocumento, SeuNumero;
    TDUVoCarteiraEnvio CarteiraEnvio = tceCedente;
    QString EspecieDoc = QStringLiteral("DM");
    QString EspecieMod;
    TDUVoAceiteTitulo Aceite = atNao;
    QDate DataDocumento;  // a null date stands for the stored 0: no date
    QDateTime DataProcessamento;
    QString LocalPagamento, UsoBanco;
    TDUVoTipoImpressao TipoImpressao = tipNormal;
    TDUVoCaracTitulo CaracTitulo = tcSimples;
    QString Instrucao1, Instrucao2, Instrucao3;
    QStringList Mensagem, Informativo, Instrucoes, Detalhamento;
    QString TextoLivre;
    TDUVoSacado Sacado;
    TDUVoOcorrencia OcorrenciaOriginal;
    Dinheiro ValorAbatimento;
    // Like the other QDate fields, null until set. isValid() is then false and toString() gives an
    // empty text, so test it before writing a date field.
    QDate DataAbatimento;
    Dinheiro ValorDesconto, ValorDesconto2;
    QDate DataDesconto, DataDesconto2;
    // Each of the two discounts has its own value, date and type. These are public fields, so
    // assigning one adjusts no other: changing TipoDesconto leaves CodigoDesconto as it was.
    TDUVoTipoDesconto TipoDesconto = tdNaoConcederDesconto, TipoDesconto2 = tdNaoConcederDesconto;
    TDUVoCodigoDesconto CodigoDesconto = cdSemDesconto;
    Dinheiro ValorDescontoAntDia, ValorMoraJuros;
    QDate DataMoraJuros;
    TDUVoCodigoMoraJuros CodigoMoraJuros = cjValorDia;
    double PercentualMulta = 0;
    QDate DataMulta;
    bool MultaValorFixo = false;
    TDUVoCodigoMulta CodigoMulta = cmValorFixo;
    Dinheiro ValorIOF;
    QDate DataBaixa, DataLimitePagto;
    TDUVoCodigoNegativacao CodigoNegativacao = cnNenhum;
    QString Referencia, Versao, Competencia;

    // Reduced to digits and zero-filled to the bank's maximum: set Carteira and the issuer's Convenio first.
    const QString& NossoNumero() const { return nossoNumero_; }
    void setNossoNumero(const QString& valor);
    const QString& Carteira() const { return carteira_; }
    void setCarteira(const QString& valor);
    Dinheiro ValorDocumento() const { return valorDocumento_; }
    void setValorDocumento(Dinheiro valor);
    const QString& CodigoMora() const { return codigoMora_; }
    void setCodigoMora(const QString& valor);
    const QString& CodigoGeracao() const { return codigoGeracao_; }
    void setCodigoGeracao(const QString& valor);
    int Parcela() const { return parcela_; }
    void setParcela(int valor);
    int TotalParcelas() const { return totalParcelas_; }
    void setTotalParcelas(int valor);

    QDate Vencimento() const { return vencimento_; }
    void setVencimento(const QDate& valor);

    QDate DataProtesto() const { return protesto_.data; }
    void setDataProtesto(const QDate& valor);
    int DiasDeProtesto() const { return protesto_.dias; }
    void setDiasDeProtesto(int valor);
    TDUVoTipoDiasIntrucao TipoDiasProtesto() const { return protesto_.tipo; }
    void setTipoDiasProtesto(TDUVoTipoDiasIntrucao valor);

    QDate DataNegativacao() const { return negativacao_.data; }
    void setDataNegativacao(const QDate& valor);
    int DiasDeNegativacao() const { return negativacao_.dias; }
    void setDiasDeNegativacao(int valor);
    TDUVoTipoDiasIntrucao TipoDiasNegativacao() const { return negativacao_.tipo; }
    void setTipoDiasNegativacao(TDUVoTipoDiasIntrucao valor);

    // One deadline as a date, a number of days and the way those days are counted. Protest and
    // negativation each have one, so a rule placed in the private helpers, which take a reference,
    // can serve both.
    struct Prazo {
        QDate data;
        int dias = 0;
        TDUVoTipoDiasIntrucao tipo = diCorridos;
    };

private:
    void atualizar(Prazo& p);
    void setData(Prazo& p, const QDate& valor);
    void setDias(Prazo& p, int valor);
    void setTipo(Prazo& p, TDUVoTipoDiasIntrucao valor);

    // Not owned: the class declares no destructor, so the slip is not deleted with the title and
    // must outlive each use of this pointer.
    TDUVoBoleto* boleto_;
    // codigoGeracao_ gets its starting value without passing through setCodigoGeracao; the other
    // three start empty.
    QString nossoNumero_, carteira_, codigoMora_, codigoGeracao_ = QStringLiteral("2");
    Dinheiro valorDocumento_;
    int parcela_ = 0, totalParcelas_ = 0;
    QDate vencimento_;
    // Both start with no date, 0 days and diCorridos.
    Prazo protesto_, negativacao_;
};

// Working days are Monday to Friday; there is no holiday calendar.
bool ehDiaUtil(const QDate& d);

}  // namespace boleto

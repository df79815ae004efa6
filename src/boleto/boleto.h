// The slip component: issuer, bank, title list, printer link and the remittance file.
#pragma once

#include "boleto/banco.h"
#include "boleto/modelo.h"

#include <QDateTime>
#include <functional>
#include <memory>
#include <vector>

namespace boleto {

class TDUVoBoletoFCClass;

class TListadeBoletos {
public:
    int Count() const { return static_cast<int>(itens_.size()); }
    TDUVoTitulo& operator[](int i) const { return *itens_.at(static_cast<size_t>(i)); }
    int Add(std::unique_ptr<TDUVoTitulo> titulo);
    void Clear() {
        itens_.clear();
        ultimo_ = 0;
    }
    int indiceDe(const TDUVoTitulo& titulo) const;

private:
    std::vector<std::unique_ptr<TDUVoTitulo>> itens_;
    mutable size_t ultimo_ = 0;  // where the last search ended: the layouts ask title after title
};

enum TDUVoLayoutRemessa { c400, c240 };

class TDUVoBoleto {
public:
    TDUVoBoleto();
    ~TDUVoBoleto();
    TDUVoBoleto(const TDUVoBoleto&) = delete;
    TDUVoBoleto& operator=(const TDUVoBoleto&) = delete;

    TDUVoBanco Banco{this};
    TDUVoCedente Cedente{this};
    TListadeBoletos ListadeBoletos;
    QString DirArqRemessa;
    QString NomeArqRemessa;  // empty: the bank's default name
    TDUVoLayoutRemessa LayoutRemessa = c400;
    bool ImprimirMensagemPadrao = true;
    bool Homologacao = false;
    // The records' current date and time; tests set a fixed clock.
    std::function<QDateTime()> Relogio = [] { return QDateTime::currentDateTime(); };

    TDUVoBoletoFCClass* DUVoBoletoFC() const { return impressora_; }
    void setDUVoBoletoFC(TDUVoBoletoFCClass* impressora);

    TDUVoTitulo& CriarTituloNaLista();
    void Imprimir();
    QString GerarRemessa(int numeroRemessa);
    // The issuer's data, and each title's payer name and CPF/CNPJ (check digits included).
    void ChecarDadosObrigatorios() const;
    // ChecarDadosObrigatorios and what the files refuse of a title: a registration of value zero, a due date
    // before 07/10/1997. Callers that number titles run it before any number is spent.
    void ConferirTitulos() const;
    void AdicionarMensagensPadroes(const TDUVoTitulo& titulo, QStringList& mensagens) const;

    // The full name of a remittance file named nome in DirArqRemessa (a Windows folder is mapped).
    QString caminhoRemessa(const QString& nome) const;

private:
    friend class TDUVoBoletoFCClass;
    TDUVoBoletoFCClass* impressora_ = nullptr;
};

}  // namespace boleto

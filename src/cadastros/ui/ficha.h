// What the supplier, employee and carrier screens share over the
// registration base: browsing by code with the four move buttons, the
// open-on-a-record request, field helpers and the refusals' display.
#pragma once

#include "core/erro.h"
#include "core/modulo.h"
#include "core/ui/cadastro.h"

#include <QDateTime>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <optional>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace cadastros {

class Ficha : public core::TelaCadastro {
    Q_OBJECT
public:
    // Shows the record with this code; false when there is none.
    bool posicionar(const QString& codigo);
    QString codigoAtual() const;

    QPushButton *bprimeiro, *banterior, *bproximo, *bultimo, *brelatorios;

protected:
    Ficha(const QString& chaveCodigo, QWidget* pai);

    virtual QStringList listarCodigos() = 0;
    // Shows the stored record, or an empty card for an empty code.
    virtual void mostrarCodigo(const QString& codigo) = 0;

    void recarregar(const QString& manter = {});
    void irPara(int indice);
    void atualizarNavegacao();
    void aplicarEstado(core::EstadoCadastro estado) override;
    // "Nenhum registro foi selecionado!" on an empty card.
    bool aoAlterar() override;
    // F7 opens the registration's reports while browsing.
    bool teclaPropria(QKeyEvent* e) override;
    // Opens the registration's lookup (after `ajustar`) and shows the record it returns.
    template <class Dialogo>
    void localizarCom(const std::function<void(Dialogo&)>& ajustar = {}) {
        core::Tfrmmodulo& m = core::frmmodulo();
        m.vsql_localizar.clear();
        m.vretorno1.clear();
        Dialogo d(this);
        if (ajustar)
            ajustar(d);
        d.exec();
        if (!m.vretorno1.isEmpty())
            posicionar(m.vretorno1);
    }
    void showEvent(QShowEvent* e) override;
    void aoRecarregar() override;
    void aoCancelar() override;

    // Shows a refusal with its own title; answers the column to focus.
    static QString mostrarErro(const core::Erro& e);

    static QLineEdit* edit(int largura, bool somenteDigitos = false);
    static QLineEdit* somenteLeitura();
    static QPushButton* botaoBusca();
    static QComboBox* lista(const QStringList& itens, bool editavel);
    // Widgets side by side in one grid cell.
    static QHBoxLayout* linha(std::initializer_list<QWidget*> widgets);
    // The address rows the cards share: "Endereço:"/"Nº:", "Bairro:"/"CEP:", "Cidade:" (with its search
    // button)/"UF:", from the row after `r`; `r` ends on the last of them.
    static void linhasEndereco(QGridLayout* g, int& r, QWidget* endereco, QWidget* numero, QWidget* bairro,
                               QWidget* cep, QWidget* cidade, QWidget* botaoCidade, QWidget* uf);
    static bool dataValida(const QString& texto);
    static QString textoData(const QDateTime& d);
    static QDateTime lerData(const QString& texto);
    // A phone typed without "-" laid into "(99)9999-9999", or "(99)99999-9999"
    // when it has eleven digits, so no digit is dropped.
    static void formatarTelefone(QLineEdit* campo);
    // Checks a date field on leaving it: "Data Inválida" keeps the focus.
    bool conferirData(QLineEdit* campo);
    // Checks a CNPJ/CPF field on leaving it: `formatar` lays it out or refuses it; while inserting, a document
    // another record of this registration (`cadastro`, "fornecedor" …) holds is offered: cancel this card and go to
    // that one, or clear the field. False keeps the focus in the field.
    bool conferirDocumentoUnico(QLineEdit* campo, const QString& cadastro,
                                const std::function<QString(const QString&)>& formatar,
                                const std::function<std::optional<QString>(const QString&)>& codigoComDocumento);

    QStringList codigos_;
    int atual_ = -1;
    // the panels that open while editing
    QList<QWidget*> paineisEdicao_;

private:
    bool mostrado_ = false;
};

// The city lookup's choice, none when it was closed without one.
struct CidadeFicha {
    QString cidade, uf, ibge, cod_municipio_ibge;
};
std::optional<CidadeFicha> escolherCidadeFicha(QWidget* pai);

}  // namespace cadastros

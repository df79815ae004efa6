// Tfrmconfig, the settings screen: the settings row, the emitting company
// and the FTP and proxy settings file, behind the supervisor release its
// openers ask for.
#pragma once

#include "core/config_ftp.h"
#include "core/configuracoes.h"

#include <QDialog>
#include <QHash>
#include <memory>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace nfe {
class TDUVoNFe;
}

namespace core {

// The text of a failure as the settings and maintenance screens show it.
QString textoErro(const std::exception& e);

class Tfrmconfig : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmconfig(QWidget* pai = nullptr);
    ~Tfrmconfig() override;

    // "F3 | Gravar", "F4 | Aplicar", "ESC | Cancelar".
    bool gravar();
    bool aplicar();
    void cancelar();

    // The control bound to a settings column.
    QWidget* campo(const QString& coluna) const { return campos_.value(coluna); }
    QComboBox* lista(const QString& coluna) const;
    QButtonGroup* grupo(const QString& coluna) const { return grupos_.value(coluna); }

    QTabWidget* paginas;
    QPushButton *bgravar, *baplicar, *bcancelar;
    QPushButton* bpadrao;  // "Padrão" of the invoice layout
    QPushButton* bcertificado;  // picks the NF-e certificate; its serial goes to NFE_CERTIFICADO

    // "Emitente"
    QWidget* painelEmitente;
    QPushButton *balterarEmitente, *bcancelarEmitente, *bincluirLogo, *bexcluirLogo, *bcidade;
    QHash<QString, QLineEdit*> emitente;  // by column
    QComboBox* emitenteUf;

    // "FTP"
    QLineEdit *eftp, *eporta, *eusuario, *esenha, *esalvarS, *esalvarF;
    QLineEdit *eproxyHost, *eproxyPorta, *eproxyUsuario, *eproxySenha;
    QComboBox *cpassivo, *cproxyTipo;

    void alterarEmitente();  // "Alterar" / "Gravar" of the tab
    void cancelarEmitente();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;

private:
    QWidget* criarGeral();
    QWidget* criarFaturamento();
    QWidget* criarFinanceiro();
    QWidget* criarNotaFiscal();
    QWidget* criarEmitente();
    QWidget* criarEquipamentos();
    QWidget* criarPlanoContas();
    QWidget* criarEstoque();
    QWidget* criarCorLogo();
    QWidget* criarFtp();
    QWidget* criarImposto();
    QWidget* criarImportarExportar();

    QLineEdit* texto(const char* coluna, int largura = 0);
    QCheckBox* marca(const char* coluna, const QString& legenda);
    QComboBox* posicoes(const char* coluna, const QStringList& itens);
    QComboBox* escolha(const char* coluna, const QStringList& itens);
    QButtonGroup* opcoes(const char* coluna, QWidget* dono, const QList<QPair<QString, int>>& itens);

    void mostrarValores(const ValoresConfig& v);
    ValoresConfig valoresDaTela() const;
    ValoresConfig alterados() const;
    void mostrarFtp(const ConfigFtp& c);
    ConfigFtp ftpDaTela() const;
    void mostrarEmitente();
    Emitente emitenteDaTela() const;
    void escolherCidade();
    void escolherCliente(const char* codigo, const char* nome);
    void escolherCfop(const char* codigo, const char* natureza);
    void escolherCertificado();
    bool gravarLinha();

    QHash<QString, QWidget*> campos_;
    QHash<QString, QButtonGroup*> grupos_;
    QStringList colunasPosicao_;
    ValoresConfig carregados_;
    std::optional<Emitente> emitenteAtual_;
    bool editandoEmitente_ = false;
    bool fechando_ = false;
    // The screen's own NF-e component, used only to pick a certificate.
    std::unique_ptr<nfe::TDUVoNFe> DUVoNFe1_;
};

}  // namespace core

// The Sintegra run: the repairs of the period's movements and invoice items,
// the fiscal-printer and Z-reduction checks, and the file written through
// the formatter, register by register, with its coloured log.
#pragma once

#include "db/conexao.h"
#include "sped/formatador_sintegra.h"
#include "sped/registro_sintegra.h"

#include <QDate>
#include <QSaveFile>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace sped {

enum class CorLog { Preto, Azul, Verde, Vermelho };

// A store of `c000004` with the columns the run and registers 10 and 11 read,
// as stored (masks included).
struct EmpresaSintegra {
    QString codigo, filial, cnpj, ie, cidade, uf, fax, endereco, numero, complemento, bairro, cep, responsavel,
        telefone, ecf, contribuinte_ipi, substituto_tributario;
};

// Every store ordered by its name.
std::vector<EmpresaSintegra> lerEmpresasSintegra(db::Conexao& conexao);

// What the screen hands the run: its boxes as they stand.
struct OpcoesSintegra {
    EmpresaSintegra empresa;
    QString dataInicial, dataFinal;  // the boxes' texts, dd/MM/yyyy
    int natureza = 3;                // list position plus one
    int finalidade = 1;
    QString caminho = QStringLiteral("c:\\sintegra.txt");
    bool registro50 = true, registro54 = true, registro60M = true, registro60A = true, registro60D = true,
         registro60I = true, registro60R = true, registro70 = true, registro74 = false, registro75 = true,
         registro90 = true;
};

// The first date in December or January ticks the inventory boxes.
bool regraDezembroJaneiro(const QDate& primeira);
// Register 74 goes out when the period ends in December or starts in January.
bool periodoComInventario(const QDate& primeira, const QDate& ultima);

// The validator's path is a setting of this workstation, kept in its own
// settings file (`arquivo` overrides its place, for tests), never in the
// shared settings row: whoever edits that row would choose the program every
// workstation starts. Absent or blank, it is the default.
QString lerValidadorSintegra(const QString& arquivo = {});
// False when the settings file could not be written.
bool gravarValidadorSintegra(const QString& caminho, const QString& arquivo = {});
extern const QString kValidadorPadrao;

// "Abrir": the 2010 validator on the file at the root, as the program always started it.
extern const QString kValidador2010;

// The screens the work tables' prompts open on a record, replaceable so a
// test sees what was asked; unset, nothing opens.
struct AberturasSintegra {
    std::function<void(const QString& codigoCliente)> cliente;
    std::function<void(const QString& numeroNota)> notaFiscal;
    std::function<void(const QString& codigoFornecedor)> fornecedor;
};

enum class FimGeracao {
    Concluida,     // the file is in place
    ComRecusas,    // the file is in place without the lines the formatter refused
    SemArquivo,    // the generation ran to its end but the file was not written (a refused 90)
    Interrompida,  // Esc during the generation: the previous file stays
    Encerrada,     // a question answered No before the generation
    AbrirEmpresa,  // the fiscal-printer question answered No by a user allowed to fix the store
    Recusada,      // the boxes hold what the run cannot take; nothing was repaired
    Corrigir,      // the work tables were not rebuilt (a record to correct, another workstation, an error)
};

class GeracaoSintegra {
public:
    using Log = std::function<void(const QString& texto, CorLog cor)>;
    // `log` receives every line; the screen lets pending events run there, which is how Esc is seen.
    GeracaoSintegra(db::Conexao& conexao, Log log);
    ~GeracaoSintegra();

    // The run of "Gerar". `usuario` is the logged user's code for the access
    // check. Questions and messages go through the dialog interface.
    FimGeracao btgerarClick(const OpcoesSintegra& opcoes, const QString& usuario);

    void interromper() { interrompido_ = true; }  // Esc
    // Called when the generation starts, before its first log line (the screen empties its log).
    std::function<void()> limparLog;
    bool gerando() const { return gerando_; }

    AberturasSintegra aberturas;

    // The formatter the run writes through (the tests may replace it).
    void definirFormatador(std::unique_ptr<FormatadorSintegra> f) { formatador_ = std::move(f); }

    int totalAceitos() const { return aceitos_; }
    int totalRecusados() const { return recusados_; }

private:
    bool repararPeriodo(const QDate& inicio, const QDate& fim, const QString& usuario, FimGeracao& fim_);
    int reducoesZFaltando(const QDate& inicio, const QDate& fim);
    void gerarArquivo(db::Transacao& transacao);
    // False when the chosen nature or purpose contradicts the period's
    // operations and the user chose not to go on.
    bool conferirNaturezaEFinalidade(db::Transacao& transacao);

    bool sRegistro10(QString& erro);
    bool sRegistro11(QString& erro);
    bool sRegistro90();
    // Register steps 3 to 15: the counts and error text lent to the register,
    // added to the run's totals and logged under the register's type; true
    // when none of its lines was refused.
    bool passoRegistro(ContextoRegistro& contexto, const QString& tipo, const RegistroSintegra& registro,
                       const QString& cabecalhoErro = QStringLiteral(" Log de Erros: "));
    bool Trata_SIntegra_Str(const QString& linha);
    bool Sintegra_Process();
    void descartarArquivo();

    db::Conexao& conexao_;
    Log log_;
    std::unique_ptr<FormatadorSintegra> formatador_;
    OpcoesSintegra opcoes_;
    QString caminho_;  // fixed when the run starts
    QDate inicio_, fim_;
    std::unique_ptr<QSaveFile> arquivo_;
    bool interrompido_ = false;
    bool gerando_ = false;
    bool gravado_ = false;
    bool descartado_ = false;
    int aceitos_ = 0, recusados_ = 0;
    std::vector<std::pair<QString, CorLog>> avisosMontagem_;
};

}  // namespace sped

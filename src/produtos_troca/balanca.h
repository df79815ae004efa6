// The scale export: the products marked for the scale written into the files
// of the scale maker's program (Filizola, Toledo) or its dBASE table (Urano).
#pragma once

#include "moeda/moeda.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace db {
class Conexao;
}

namespace produtos_troca {

// One row of c000028, the nutrition facts printed by the Filizola scales.
struct NutricaoBalanca {
    QString PORCAO, VALOR_CALORICO_VD;
    qint64 VALOR_CALORICO = 0, CARBOIDRATOS = 0, CARBOIDRATOS_VD = 0, PROTEINAS = 0, PROTEINAS_VD = 0,
           GORDURASTOTAIS_VD = 0, GORDURASSATURADAS_VD = 0, COLESTEROL = 0, COLESTEROL_VD = 0, FIBRA = 0,
           FIBRA_VD = 0, CALCIO_VD = 0, FERRO_VD = 0, SODIO = 0, SODIO_VD = 0;
    double GORDURASTOTAIS = 0, GORDURASSATURADAS = 0, CALCIO = 0, FERRO = 0;
};

struct ProdutoBalanca {
    QString CODIGO, CODBARRA, PRODUTO, UNIDADE, VALIDADE, CODRECEITA;
    QString receita;  // c000024.RECEITA of CODRECEITA
    core::Moeda PRECOVENDA, PRECO_PROMOCAO;
    QDate DATA_PROMOCAO, FIM_PROMOCAO;
    std::optional<NutricaoBalanca> nutricao;
};

enum class ModeloBalanca { Filizola, Toledo, Urano };

// "FILIZOLA", "TOLEDO", "URANO" (any case); nullopt for anything else.
std::optional<ModeloBalanca> modeloBalanca(const QString& nome);

// The promotion price while the promotion runs (both ends included), else
// the sale price. The load files of the checkout terminals use the same rule.
core::Moeda precoEmVigor(const core::Moeda& precoVenda, const core::Moeda& precoPromocao, const QDate& inicio,
                         const QDate& fim, const QDate& hoje);

// The answers the export asks for before it writes.
struct OpcoesBalanca {
    ModeloBalanca modelo = ModeloBalanca::Filizola;
    bool diferenciarUnidade = false;  // "Deseja diferenciar Peso de Unidade?"
    bool mgv5 = false;                // Toledo: Yes to "Sim para MGV5- Não para MGV6+"
    QDate hoje = QDate::currentDate();
};

// A value that does not fit its field refuses the whole product: a scale
// reading a shifted line would price every later field wrongly.
class ProdutoRecusado : public std::runtime_error {
public:
    explicit ProdutoRecusado(const QString& motivo) : std::runtime_error(motivo.toStdString()), motivo_(motivo) {}
    QString motivo() const { return motivo_; }

private:
    QString motivo_;
};

// The lines of one product, without their CR LF, as Windows-1252 bytes. Each
// throws ProdutoRecusado when a number does not fit its field.
QByteArray linhaCadtxt(const ProdutoBalanca& p, const OpcoesBalanca& o);
QByteArray linhaSetortxt(const ProdutoBalanca& p);
QByteArray linhaRecAss(const ProdutoBalanca& p);
QByteArray linhaNutri(const ProdutoBalanca& p);
QByteArray linhaToledo(const ProdutoBalanca& p, const OpcoesBalanca& o);
// Filizola knows a product by a code of fewer than six characters.
bool entraFilizola(const ProdutoBalanca& p);

// The products exported: active, marked for the scale, in code order.
QList<ProdutoBalanca> lerProdutosBalanca(db::Conexao& conexao);

struct ResultadoBalanca {
    int exportados = 0;
    QStringList log;        // the names written and one line per refused product
    QStringList recusados;  // "CODIGO - PRODUTO: reason"
};

// Writes the model's files into `pasta` (made with its parents when missing):
// built whole in temporary files and put in place together at the end, so a
// failure leaves the previous set as it was. `progresso` gets each product's
// position. Throws core::Erro with the user's text when the folder or a file
// cannot be written.
ResultadoBalanca exportarBalanca(db::Conexao& conexao, const QString& pasta, const OpcoesBalanca& opcoes,
                                 const std::function<void(int, int)>& progresso = {});

// The scale columns of the settings row c000001.
struct ConfiguracaoBalanca {
    QString BALANCA_MODELO, BALANCA_CAMINHO, BALANCA_PROGRAMA;
};
ConfiguracaoBalanca lerConfiguracaoBalanca(db::Conexao& conexao);

// Starts the scale maker's program with no arguments and no shell; only an
// existing executable file is started. Throws core::Erro with the reason.
void iniciarProgramaBalanca(const QString& programa);

}  // namespace produtos_troca

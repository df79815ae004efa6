// The NF-e of a stored output invoice: the sources read from the database, the
// note filled from them, then signed, checked and saved by the component.
#pragma once

#include "core/erro.h"
#include "fiscal/nota_saida.h"
#include "nfe/valores.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <optional>

namespace db {
class Conexao;
}

namespace nfe {
class TDUVoNFe;
class TNFe;
}  // namespace nfe

namespace fiscal {

// A build refused before anything is saved; the text names the field and its value.
class RecusaNFe : public core::Erro {
public:
    using core::Erro::Erro;
};

struct LojaNFe {
    bool achada = false;
    QString cnpj, ie, im, cnae, crt, filial, telefone, cep, endereco, numero, complemento, bairro, codMunicipio,
        cidade, uf, contribuinteIpi;
};

struct ClienteNFe {
    bool achado = false;
    int tipo = 0;
    QString nome, cpf, cep, endereco, numero, complemento, bairro, codMunicipio, cidade, uf, telefone1, rg, email;
};

struct TransportadorNFe {
    bool achado = false;
    QString cpf, nome, rg, endereco, numero, cidade, uf;
};

struct ProdutoNFe {
    QString produto, codBarra, unidade, classificacao, cest, tipo, combCodAnp, combDescAnp, codReceita;
    QString veicEspecie, veicTipo, veicCodMarca, veicCor, veicTipoCombustivel, veicSerie, veicRenavam, veicChassi,
        veicNumeroMotor;
    int veicAnoFabricacao = 0, veicAnoModelo = 0;
};

struct AliquotaIbpt {
    double nacional = 0, importado = 0;
};

struct PartilhaUf {
    double aliq = 0, aliqSt = 0, aliqImportado = 0, fcp = 0;
};

// The payment breakdown's row (c000061_1).
struct FormasNFe {
    core::Moeda dinheiro, cheque, cartaoCredito, cartaoDebito, crediario, convenio, outros, boleto, troco;
};

// Everything the note is built from, read in one pass.
struct FontesNFe {
    NotaSaida nota;
    LojaNFe loja;
    ClienteNFe cliente;
    TransportadorNFe transportador;
    std::map<QString, ProdutoNFe> produtos;  // by CODPRODUTO
    std::map<QString, AliquotaIbpt> ibpt;    // by the NCM's digits
    std::optional<PartilhaUf> partilha;      // the client's state
    std::optional<FormasNFe> formas;
    QString cadastroProduto;  // c000001.CADASTRO_PRODUTO
    // A rebuild of an invoice that has a key keeps its code and emission time.
    int cNFGuardado = 0;
    std::optional<nfe::DataHora> dhEmiGuardado;
};

FontesNFe lerFontesNFe(db::Conexao& conexao, const QString& codNota);

// Fills the component's note from the sources: identification, parties,
// items with their taxes, totals, payment, billing, transport and the
// additional text. `agora` is the build's clock (emission and exit times,
// the destination share's year). Raises RecusaNFe on bad input.
void preencherNFe(const FontesNFe& f, nfe::TNFe& n, const QDateTime& agora);

// The invoice's note in the component's list (emptied first), signed, checked
// by the authority's business rules and the schema, then saved as
// "<key>-nfe.xml" in the month's NF-e folder; returns its full path. Any
// failure raises and saves nothing.
QString MontarNFe(db::Conexao& conexao, nfe::TDUVoNFe& componente, const QString& codNota,
                  const QDateTime& agora = QDateTime::currentDateTime());

}  // namespace fiscal

// The product exchange files: the eleven fixed-width layouts the export
// writes and the import reads, field by field, and the text of a value in them.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariant>
#include <vector>

namespace produtos_troca {

// How the import stores a field's text: as the database column takes it.
enum class TipoColuna { Texto, Inteiro, Real, Data };

struct CampoTroca {
    const char* coluna;
    int largura;
    char alinhamento;    // 'E': fill on the left; 'D': on the right
    char preenchimento;  // '0' or ' '
    TipoColuna tipo;
    int inicio = 0;      // 1-based, from the widths before it
};

enum class ArquivoTroca {
    Produto, Cliente, Mensagem, Serial, ProdutoGrade, Grupo, Subgrupo, GradeSubgrupo, CodigoBarras, Marca,
    Fornecedor
};

struct LayoutTroca {
    ArquivoTroca arquivo;
    QString nomeArquivo;  // "cp_produto.txt"
    QString tabela;       // "c000025"
    int comprimento = 0;  // characters of a line, without CR LF
    std::vector<CampoTroca> campos;

    const CampoTroca& campo(const char* coluna) const;  // throws for a column the layout lacks
};

const LayoutTroca& layoutTroca(ArquivoTroca arquivo);

// A column value as the files carry it before fitting: texts as stored, whole
// numbers in decimal, other numbers as Delphi writes them with a decimal comma
// (12,5; 0,333333333333333; 1E-5), dates dd/mm/yyyy; null is empty.
QString textoValor(const QVariant& valor, TipoColuna tipo);

// One line of a file, without its end, from the values in the layout's field order.
QString montarLinha(const LayoutTroca& layout, const std::vector<QVariant>& valores);
// The same appended to `linha`, which a run of many lines keeps from one to the next.
void anexarLinha(QString& linha, const LayoutTroca& layout, const std::vector<QVariant>& valores);

// A line read back: its bytes as Windows-1252 characters, except the accent
// bytes the export writes for "Ç", "é" and the others, which become their letters again.
QString lerLinhaArquivo(const QByteArray& bytes);

// A field's text at its position, trimmed; a short line gives a shorter or empty text.
QString textoCampo(const QString& linha, const CampoTroca& campo);

// A field's text as its column takes it (null for an empty text and for the
// empty dates "0000000000" and "30/12/1899"). Numbers may carry the export's
// zero fill in front of a minus sign ("0000000000000000-3") and the exponent
// form. Throws ErroCampoTroca naming the column when the text is no such value.
QVariant valorCampo(const QString& texto, const CampoTroca& campo);

struct ErroCampoTroca {
    QString coluna, texto;
    QString mensagem() const;
};

}  // namespace produtos_troca

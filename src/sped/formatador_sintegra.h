// The Sintegra record formatter: one fixed-width line of the state tax
// authorities' layout (Convênio ICMS 57/95) per call, and the closing
// register 90 counted from the lines it formatted.
#pragma once

#include <QString>
#include <QStringList>

#include <array>

namespace sped {

// Every register answers either its complete 126-character line or an error
// text: "-", a 4-character code and a message naming the register and the
// field ("-E005Registro 50, campo 3 (Data de emissão): data inválida ...").
//
// Argument texts are taken as the Sintegra screen forms them:
// - dates "dd/MM/yyyy"; month and year "MM/yyyy", "MMyyyy" or a whole date;
// - values with "," before the decimals and no thousands separator ("1234,50",
//   "1,500"); more decimals than the field holds are rounded half up; a
//   negative value, a value too wide for its field or text that is no number
//   is refused (the layout has no sign);
// - register 70's exempt and other amounts may be empty (an issued freight
//   document has none): zeros;
// - CNPJ and CPF with or without their masks (a CPF is zero-filled to 14); a
//   CNPJ with letters is refused, the field is numeric; the informant's own
//   (register 10) must be a valid CNPJ;
// - the state registration with or without its mask, "ISENTO" as it is;
//   any other is checked by the rule of the register's state (the state
//   field nearest it) and refused when invalid; blank only where the layout
//   allows no holder;
// - a document number keeps its last digits when longer than its field
//   (number 1234567 in a 6-digit field goes out as 234567);
// - a tax situation (registers 60A, 60D, 60I, 60R) is a code ("F", "CANC") or
//   a rate, "17,00" or already "1700"; the rate field of 61R takes the same
//   texts, the codes F, I and N (no rate applies) going out as zeros;
// - a CFOP is its four digits, with or without its dot; an empty CFOP or one
//   of other characters or length is refused (never written as zeros);
// - the model "1A" goes out as "01" (the code of models 1 and 1-A); any
//   other model that is not a number is refused;
// - the purpose "4" (undoing operations not carried out) goes out as "5",
//   the code the layout gives it;
// - phone, fax and street numbers keep their digits only (their last digits
//   when too many);
// - text fields go out without accents; any other character outside ASCII
//   becomes a blank; too long a text keeps its first characters.
//
// Registro90 answers as many 90 lines as its pairs need, joined by CR LF.
class FormatadorSintegra {
public:
    void Inicia_SIntegra();
    void Finaliza_SIntegra();

    QString Registro10(const QStringList& valores);
    QString Registro11(const QStringList& valores);
    QString Registro50(const QStringList& valores);
    QString Registro51(const QStringList& valores);
    QString Registro53(const QStringList& valores);
    QString Registro54(const QStringList& valores);
    QString Registro55(const QStringList& valores);
    QString Registro60M(const QStringList& valores);
    QString Registro60A(const QStringList& valores);
    QString Registro60D(const QStringList& valores);
    QString Registro60I(const QStringList& valores);
    QString Registro60R(const QStringList& valores);
    QString Registro61(const QStringList& valores);
    QString Registro61R(const QStringList& valores);
    QString Registro70(const QStringList& valores);
    QString Registro71(const QStringList& valores);
    QString Registro74(const QStringList& valores);
    QString Registro75(const QStringList& valores);
    QString Registro90(int reservado = 0);

private:
    QString formatar(int registro, const QStringList& valores);

    std::array<int, 100> contagem_{};  // accepted lines by their two-digit type
    QString cnpj_, ie_;                // the informant's, from register 10
    bool temRegistro10_ = false;
    // the last CNPJ accepted and its field's kind: a client's lines check it once
    QString cnpjEntrada_, cnpjSaida_;
    int cnpjTipo_ = -1;
};

// A CNPJ (numeric or alphanumeric) or a CPF with valid check digits.
bool Verifica_CNPJ(const QString& cnpj);
// The state registration against the rules of the state; "ISENTO" passes.
bool Verifica_InscEst(const QString& ie, const QString& uf);
// A document model code the layout knows ("01", "1A", "2D", "55" ...).
bool Verifica_Modelo(const QString& modelo);

// The text without any "/", "-" or ".".
QString RetirarMascara(const QString& texto);

}  // namespace sped

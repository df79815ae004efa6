-- The letters that stand for the digits 0 to 9 in the cost code printed on
-- labels; empty means "ABCDEFGHIJ".
ALTER TABLE C000001 ADD ETIQUETA_CODIGO_CUSTO VARCHAR(10);

-- The tax authority's registration of an output invoice's cancellation: its protocol and the file of the
-- processed event, kept whatever becomes of the local reversal.
ALTER TABLE c000061 ADD PROTOCOLO_CANCELAMENTO VARCHAR(20);
ALTER TABLE c000061 ADD XML_CANCELAMENTO VARCHAR(240);
